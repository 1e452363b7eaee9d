// The permission tool's command line (KVX-SetACL.exe), and the commands the
// setup builds for it from a permission item.  Input: one byte for the
// mode, then text: in even modes the tool's arguments, one a line, in odd
// modes a permission item's type, trustee, mode, permission and object,
// one a line.
#include <vector>

#include "base/text.h"
#include "engine/permission_commands.h"
#include "fuzz_support.h"
#include "setacl/command.h"

namespace {

std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? end : end - start));
        if (end == std::wstring::npos) return lines;
        start = end + 1;
    }
}

// A command line taken apart the way CommandLineToArgvW does it for the
// arguments after the program's name: blanks separate outside quotes; 2n
// backslashes before a quote are n and the quote opens or closes, 2n+1 are
// n and a quote of the text; other backslashes are themselves.
std::vector<std::wstring> Arguments(const std::wstring& line) {
    std::vector<std::wstring> arguments;
    std::wstring current;
    bool inArgument = false, quoted = false;
    for (std::size_t i = 0; i < line.size();) {
        const wchar_t c = line[i];
        if ((c == L' ' || c == L'\t') && !quoted) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == L'\\') {
            std::size_t n = 0;
            while (i < line.size() && line[i] == L'\\') ++n, ++i;
            if (i < line.size() && line[i] == L'"') {
                current.append(n / 2, L'\\');
                if (n % 2 == 1) current.push_back(L'"'), ++i;
            } else {
                current.append(n, L'\\');
            }
        } else if (c == L'"') {
            quoted = !quoted;
            ++i;
        } else {
            current.push_back(c);
            ++i;
        }
    }
    if (inArgument) arguments.push_back(current);
    return arguments;
}

void CheckCommand(const setacl::Command& c) {
    if (c.action == setacl::Action::Restore) {
        fuzz::Check(!c.backupFile.empty(), "a restore without its backup");
        return;
    }
    fuzz::Check(!c.object.empty(), "a command without its object");
    if (c.action == setacl::Action::Ace) {
        fuzz::Check(!c.ace.trustee.name.empty(), "an entry without its trustee");
        fuzz::Check(!c.ace.permissions.empty() || c.ace.mode == setacl::AceMode::Revoke, "an entry without permissions");
    }
}

bool Plain(const std::wstring& field, const wchar_t* unwanted) {
    return !field.empty() && field.find_first_of(unwanted) == std::wstring::npos &&
           field == base::TrimmedCopy(field) && field.back() != L'\\';
}

// A change command built from an item whose fields the tool can carry is
// read by the tool as the item meant it, and so is the backup command the
// setup builds before the change.
void CheckBuiltCommands(const std::vector<std::wstring>& fields) {
    static const wchar_t* const kTypes[] = {L"FILE/FOLDER", L"registry", L"File", L"REG"};
    static const wchar_t* const kModes[] = {L"SET (REPLACE WITH)", L"Grant (add to)", L"DENY", L"revoke"};
    static const wchar_t* const kPermissions[] = {L"FULL", L"read & execute", L"LIST FOLDER", L"write"};
    definition::PermissionItem item;
    const std::wstring kind = fields.size() > 0 ? fields[0] : L"";
    const std::size_t pick = kind.empty() ? 0 : static_cast<std::size_t>(kind[0]);
    item.Name = kTypes[pick % 4];
    item.Mode = kModes[pick / 4 % 4];
    item.Permission = kPermissions[pick / 16 % 4];
    const std::wstring trustee = fields.size() > 1 ? fields[1] : L"";
    item.Object = fields.size() > 2 ? fields[2] : L"";
    if (!Plain(trustee, L"\";:,") || !Plain(item.Object, L"\"")) return;

    const std::wstring command = engine::ChangeCommand(item, trustee);
    std::wstring problem;
    const auto read = setacl::ParseCommand(Arguments(command), problem);
    fuzz::Check(read.has_value(), "a built change command the tool refuses");
    fuzz::Check(read->object == item.Object && read->ace.trustee.name == trustee,
                "a built change command names another object or trustee");

    const auto plan = engine::PlanBackup(command);
    fuzz::Check(plan.has_value(), "a built change command without a backup");
    const auto backup = setacl::ParseCommand(Arguments(engine::BackupCommand(*plan, L"C:\\U D\\kvxaclrest1.dat")), problem);
    fuzz::Check(backup.has_value() && backup->action == setacl::Action::List && backup->object == item.Object &&
                    backup->backupFile == L"C:\\U D\\kvxaclrest1.dat",
                "the backup of a built change command is read otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::wstring text = fuzz::FileText(fuzz::Bytes(data + 1, size - 1));
    const std::vector<std::wstring> lines = Lines(text);
    if (data[0] % 2 == 1) {
        CheckBuiltCommands(lines);
        return 0;
    }
    std::wstring problem;
    if (const auto command = setacl::ParseCommand(data[0] % 4 == 0 ? lines : Arguments(text), problem))
        CheckCommand(*command);
    else
        fuzz::Check(!problem.empty(), "a refused command line without a reason");
    // A custom permission line, as the setup plans the backup before it.
    if (const auto plan = engine::PlanBackup(text)) engine::BackupCommand(*plan, L"C:\\b.dat");
    return 0;
}
