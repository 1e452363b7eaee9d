#include "records/uninstall_reading.h"

#include "base/text.h"

namespace records {

namespace {

constexpr std::wstring_view kCleanupSwitch = L"/KVXCLEANUP:";

std::wstring Unquoted(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : base::Trim(text))
        if (c != L'"') out += c;
    return out;
}

// Quoted words, or words up to a blank.
std::vector<std::wstring> Words(std::wstring_view text) {
    std::vector<std::wstring> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == L' ') ++i;
        if (i >= text.size()) break;
        std::size_t end;
        if (text[i] == L'"') {
            end = text.find(L'"', i + 1);
            words.emplace_back(text.substr(i + 1, end == std::wstring_view::npos ? end : end - i - 1));
            i = end == std::wstring_view::npos ? text.size() : end + 1;
        } else {
            end = text.find(L' ', i);
            words.emplace_back(text.substr(i, end == std::wstring_view::npos ? end : end - i));
            i = end == std::wstring_view::npos ? text.size() : end;
        }
    }
    return words;
}

std::wstring_view AfterKey(std::wstring_view line, std::wstring_view key) {
    return base::StartsWithNoCase(line, key) ? base::Trim(line.substr(key.size())) : std::wstring_view{};
}

}  // namespace

UninstallerCommand ParseUninstallerCommand(std::wstring_view arguments) {
    UninstallerCommand c;
    std::wstring_view rest = base::Trim(arguments);
    if (base::StartsWithNoCase(rest, kCleanupSwitch)) {
        std::vector<std::wstring> words = Words(rest.substr(kCleanupSwitch.size()));
        if (!words.empty()) {
            c.cleanupAfterProcess = static_cast<unsigned long>(base::ParseInteger(words[0]).value_or(0));
            c.cleanupPaths.assign(words.begin() + 1, words.end());
        }
        return c;
    }
    if (!rest.empty() && rest.front() == L'"') {
        const std::size_t close = rest.find(L'"', 1);
        c.definitionPath = std::wstring(rest.substr(1, close == std::wstring_view::npos ? close : close - 1));
        rest = close == std::wstring_view::npos ? std::wstring_view{} : rest.substr(close + 1);
    } else if (!rest.empty() && rest.front() != L'/') {
        // Unquoted (the older form): the path may hold blanks, the switches
        // begin with " /".
        const std::size_t switches = rest.find(L" /");
        c.definitionPath = base::TrimmedCopy(rest.substr(0, switches));
        rest = switches == std::wstring_view::npos ? std::wstring_view{} : rest.substr(switches);
    }
    const std::size_t procReg = base::FindNoCase(rest, L"/PROCREG:");
    if (procReg != std::wstring_view::npos) {
        c.procRegFolder = Unquoted(rest.substr(procReg + 9));
        rest = rest.substr(0, procReg);
    }
    c.automatic = base::ContainsNoCase(rest, L"/AUTO");
    c.noQuestions = base::ContainsNoCase(rest, L"/NS");
    c.keepRegistry = base::ContainsNoCase(rest, L"/NR");
    return c;
}

std::optional<InstalledRecord> ParseInstalledRecord(std::wstring_view text) {
    InstalledRecord r;
    enum class Section { None, ProgramInfo, Miscellaneous, Files, Registry, RunPrograms, Folders } section = Section::None;
    bool sawProgramInfo = false;
    bool afterFolderFlag = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        const std::wstring_view raw = text.substr(start, end == std::wstring_view::npos ? end : end - start);
        start = end == std::wstring_view::npos ? text.size() + 1
                                               : end + ((text[end] == L'\r' && end + 1 < text.size() &&
                                                         text[end + 1] == L'\n') ? 2 : 1);
        const std::wstring_view line = base::Trim(raw);
        const std::wstring upper = base::UpperCase(line);
        if (upper == L"<PROGRAMINFO>") { section = Section::ProgramInfo; sawProgramInfo = true; continue; }
        if (upper == L"<MISCELLANEOUS>") { section = Section::Miscellaneous; continue; }
        if (upper == L"<UNINSTALLFILES>") { section = Section::Files; continue; }
        if (upper == L"<REGISTRY>") { section = Section::Registry; continue; }
        if (upper == L"<RUNPROGRAMS>") { section = Section::RunPrograms; continue; }
        if (upper == L"<REMOVEPROGRAMFOLDERS>") { section = Section::Folders; continue; }
        if (upper.starts_with(L"</")) { section = Section::None; continue; }
        if (line.empty()) continue;
        switch (section) {
        case Section::ProgramInfo:
            if (base::StartsWithNoCase(line, L"NAME:")) r.name = AfterKey(line, L"NAME:");
            else if (base::StartsWithNoCase(line, L"VERSION:")) r.version = AfterKey(line, L"VERSION:");
            else if (base::StartsWithNoCase(line, L"INSTALLEDPATH:")) r.installedPath = AfterKey(line, L"INSTALLEDPATH:");
            else if (base::StartsWithNoCase(line, L"REMPROGFOLDER:")) r.removeProgramFolder = AfterKey(line, L"REMPROGFOLDER:") == L"1";
            else if (base::StartsWithNoCase(line, L"64BITMODE:"))
                r.mode64 = static_cast<int>(base::ParseInteger(AfterKey(line, L"64BITMODE:")).value_or(0));
            break;
        case Section::Miscellaneous:
            if (base::StartsWithNoCase(line, L"LANGUAGENAME:")) r.languageName = AfterKey(line, L"LANGUAGENAME:");
            else if (base::StartsWithNoCase(line, L"OVFOLDERNUM:"))
                r.overwriteBackupFolder = static_cast<int>(base::ParseInteger(AfterKey(line, L"OVFOLDERNUM:")).value_or(0));
            else if (base::StartsWithNoCase(line, L"UNINSTALLSHELLREFRESH:"))
                r.shellRefresh = base::ParseInteger(AfterKey(line, L"UNINSTALLSHELLREFRESH:")).value_or(0) != 0;
            else if (base::StartsWithNoCase(line, L"OPENURLUNINSTALL:")) r.openUrl = AfterKey(line, L"OPENURLUNINSTALL:");
            else if (base::StartsWithNoCase(line, L"MODIFYRIGHTS:") || base::StartsWithNoCase(line, L"ACLCUSTOMLINE:") ||
                     base::StartsWithNoCase(line, L"TASKSCHEDULERITEM:"))
                r.notHandled.emplace_back(line);
            break;
        case Section::Files: {
            if (upper == L"--SETUPCREATEDFOLDERSFLAG--") { afterFolderFlag = true; break; }
            if (afterFolderFlag) { r.createdFolders.emplace_back(line); break; }
            if (base::StartsWithNoCase(line, L"KEEP:")) { r.keptFiles.emplace_back(AfterKey(line, L"KEEP:")); break; }
            UninstallFileEntry entry;
            // The bitness comes after a library's path, or before a path in
            // the system folder that the definition named by its bitness.
            std::wstring_view path = line;
            if (base::StartsWithNoCase(path, L"<64BIT>") || base::StartsWithNoCase(path, L"<32BIT>")) path.remove_prefix(7);
            const std::size_t marker = path.find(L'<');
            entry.path = base::TrimmedCopy(path.substr(0, marker));
            entry.is64Bit = upper.find(L"<64BIT>") != std::wstring::npos;
            entry.registered = upper.find(L"<YESREG>") != std::wstring::npos;
            r.files.push_back(std::move(entry));
            break;
        }
        case Section::Registry: r.registryLines.emplace_back(line); break;
        case Section::RunPrograms: r.runPrograms.emplace_back(line); break;
        case Section::Folders: r.parentFolders.emplace_back(line); break;
        case Section::None: break;
        }
    }
    if (!sawProgramInfo || r.name.empty()) return std::nullopt;
    return r;
}

std::vector<BackupIndexLine> ParseBackupIndex(std::wstring_view text) {
    std::vector<BackupIndexLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t to = base::FindNoCase(line, L"<TO>");
        if (to == std::wstring_view::npos || to == 0) continue;
        std::wstring_view original = line.substr(to + 4);
        const std::size_t mark = original.find(L'<');
        if (mark != std::wstring_view::npos) original = original.substr(0, mark);
        lines.push_back({std::wstring(line.substr(0, to)), base::TrimmedCopy(original)});
    }
    return lines;
}

std::optional<std::vector<unsigned char>> BytesFromHex(std::wstring_view hex) {
    const auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return bytes;
}

std::optional<UndoLine> ParseUndoLine(std::wstring_view line) {
    struct Keyword {
        std::wstring_view text;
        UndoLine::Kind kind;
    };
    constexpr Keyword kKeywords[] = {{L"DELETEVALUE:", UndoLine::Kind::DeleteValue},
                                     {L"SETKEYVALUE:", UndoLine::Kind::SetValue},
                                     {L"CREATEKEY:", UndoLine::Kind::CreateKey},
                                     {L"DELETEKEY:", UndoLine::Kind::DeleteKey}};
    line = base::Trim(line);
    UndoLine u;
    // The font lines carry their view in front of the keyword, the
    // statements' lines after it; both mean the same.
    auto takeView = [&line, &u] {
        if (base::StartsWithNoCase(line, L"[64BIT]")) { u.view = 64; line.remove_prefix(7); }
        else if (base::StartsWithNoCase(line, L"[32BIT]")) { u.view = 32; line.remove_prefix(7); }
    };
    takeView();
    bool known = false;
    for (const Keyword& k : kKeywords) {
        if (base::StartsWithNoCase(line, k.text)) {
            u.kind = k.kind;
            line.remove_prefix(k.text.size());
            known = true;
            break;
        }
    }
    if (!known) return std::nullopt;
    takeView();

    std::wstring_view key = line;
    if (u.kind == UndoLine::Kind::DeleteValue || u.kind == UndoLine::Kind::SetValue) {
        const std::size_t value = base::FindNoCase(line, L"<VALUE>");
        if (value == std::wstring_view::npos) return std::nullopt;
        key = line.substr(0, value);
        std::wstring_view rest = line.substr(value + 7);
        if (u.kind == UndoLine::Kind::SetValue) {
            const std::size_t to = base::FindNoCase(rest, L"<TO>");
            if (to == std::wstring_view::npos) return std::nullopt;
            std::wstring_view data = rest.substr(to + 4);
            rest = rest.substr(0, to);
            const std::size_t type = base::FindNoCase(data, L"<TYPE>");
            if (type != std::wstring_view::npos) {
                const std::wstring_view typeText = base::Trim(data.substr(type + 6));
                u.dword = base::EqualsNoCase(typeText, L"DWORD");
                if (base::StartsWithNoCase(typeText, L"HEX(") && typeText.size() > 5 && typeText.back() == L')') {
                    const auto number = base::ParseInteger(typeText.substr(4, typeText.size() - 5));
                    if (!number || *number < 0 || !BytesFromHex(data.substr(0, type))) return std::nullopt;
                    u.rawType = static_cast<unsigned long>(*number);
                }
                data = data.substr(0, type);
            }
            u.data = data;
        }
        u.valueName = rest;
        if (base::EqualsNoCase(u.valueName, L"(DEFAULT)")) u.valueName.clear();
    }
    for (std::wstring_view hive : {L"HKEY_LOCAL_MACHINE", L"HKEY_CURRENT_USER", L"HKEY_CLASSES_ROOT", L"HKEY_USERS"}) {
        const std::size_t at = base::FindNoCase(key, hive);
        if (at == std::wstring_view::npos) continue;
        u.hive = hive;
        std::wstring_view sub = key.substr(at + hive.size());
        if (!sub.empty() && sub.front() == L'\\') sub.remove_prefix(1);
        u.subkey = sub;
        return u;
    }
    // A key without hive name lies under HKEY_LOCAL_MACHINE.
    u.hive = L"HKEY_LOCAL_MACHINE";
    u.subkey = key;
    return u;
}

}  // namespace records
