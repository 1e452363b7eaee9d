/*
 * Builds command lines for the permission tool and interprets its exit codes, without touching the
 * machine. ChangeCommand maps an item's object type, permission and mode to the tool's words.
 * PlanBackup reads such a command back, using ToolWords to locate the -on, -ot and -rec options.
 * BackupCommand and RestoreCommand turn the plan into a listing into a backup file and a restore
 * from it. OutcomeOfChange and WithAccessDenied turn the tool's exit code and output into a log
 * line and two flags.
 */
#include "engine/permission_commands.h"

#include <cwctype>
#include <vector>

#include "base/text.h"

namespace engine {

namespace {

constexpr wchar_t kQuote = L'"';

// Known names match in any case and map to the tool's words, e.g. "Read & Execute" gives
// "read_ex". Any other text passes through lower-cased, so "Traverse" becomes "traverse".
std::wstring PermissionWord(const std::wstring& permission) {
    static const struct {
        const wchar_t* given;
        const wchar_t* passed;
    } kWords[] = {{L"FULL", L"full"},       {L"READ", L"read"},       {L"READ & EXECUTE", L"read_ex"},
                  {L"WRITE", L"write"},     {L"CHANGE", L"change"},   {L"PROFILE", L"profile"},
                  {L"LIST FOLDER", L"list_folder"}};
    const std::wstring upper = base::UpperCase(permission);
    for (const auto& word : kWords)
        if (upper == word.given) return word.passed;
    std::wstring lower = permission;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(::towlower(c));
    return lower;
}

// Same scheme as PermissionWord: "Grant (Add To)" gives "grant", and an unknown mode is passed
// lower-cased.
std::wstring ModeWord(const std::wstring& mode) {
    static const struct {
        const wchar_t* given;
        const wchar_t* passed;
    } kWords[] = {{L"SET (REPLACE WITH)", L"set"}, {L"GRANT (ADD TO)", L"grant"}, {L"DENY", L"deny"},
                  {L"REVOKE", L"revoke"}};
    const std::wstring upper = base::UpperCase(mode);
    for (const auto& word : kWords)
        if (upper == word.given) return word.passed;
    std::wstring lower = mode;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(::towlower(c));
    return lower;
}

// An unrecognized name gives an empty word. The word after -ot is then "-actn", so PlanBackup
// returns nothing for such a command.
std::wstring ObjectTypeWord(const std::wstring& name) {
    const std::wstring upper = base::UpperCase(name);
    if (upper == L"FILE/FOLDER" || upper == L"FILE" || upper == L"FOLDER") return L"file";
    if (upper == L"REGISTRY" || upper == L"REG") return L"reg";
    return L"";
}

// A word of the tool's command line, as the tool's start splits it: blanks
// outside quotes separate words; a quote after an odd number of
// backslashes is text.  Quotes stay part of the word.
struct Word {
    // Half-open range [begin, end) of the word within the command.
    std::size_t begin, end;
};

// For example, -on "C:\My Files" -ot file gives four words, the quoted name being one. In "a\"b c"
// the quote after one backslash is text, so the blank stays inside the word.
std::vector<Word> ToolWords(std::wstring_view command) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    std::vector<Word> words;
    std::size_t i = 0;
    for (;;) {
        while (i < command.size() && blank(command[i])) ++i;
        // Only blanks are left, or the command was empty: the words found so far are complete.
        if (i == command.size()) return words;
        const std::size_t begin = i;
        bool quoted = false;
        std::size_t backslashes = 0;
        for (; i < command.size() && (quoted || !blank(command[i])); ++i) {
            // The backslash count is checked before it is updated for this character, so it counts
            // the run just before the quote.
            if (command[i] == L'"' && backslashes % 2 == 0) quoted = !quoted;
            backslashes = command[i] == L'\\' ? backslashes + 1 : 0;
        }
        words.push_back({begin, i});
    }
}

}  // namespace

std::wstring ChangeCommand(const definition::PermissionItem& item, const std::wstring& trustee) {
    // A trustee holding "S-1-" anywhere, in any case, is passed with s:y; any other with s:n.
    const bool sid = base::UpperCase(trustee).find(L"S-1-") != std::wstring::npos;
    // Example: object C:\App, name FOLDER, trustee Users, FULL, GRANT (ADD TO) give -on "C:\App"
    // -ot file -actn ace -ace "n:Users;p:full;m:grant;s:n;w:dacl".
    return L"-on " + std::wstring(1, kQuote) + item.Object + kQuote + L" -ot " + ObjectTypeWord(item.Name) +
           L" -actn ace -ace " + kQuote + L"n:" + trustee + L";p:" + PermissionWord(item.Permission) + L";m:" +
           ModeWord(item.Mode) + L";s:" + (sid ? L"y" : L"n") + L";w:dacl" + kQuote;
}

std::optional<BackupPlan> PlanBackup(const std::wstring& command) {
    // The options are the tool's words, never text inside the object's
    // name: "C:\Data-Records" holds "-REC" and "C:\Pre-Otto" "-OT".
    const std::vector<Word> words = ToolWords(command);
    const auto text = [&](std::size_t i) {
        return std::wstring_view(command).substr(words[i].begin, words[i].end - words[i].begin);
    };
    const auto option = [&](std::wstring_view name) {
        for (std::size_t i = 0; i < words.size(); ++i)
            if (base::EqualsNoCase(text(i), name)) return i;
        return words.size();
    };
    // A missing option gets words.size(), one past the last word.
    const std::size_t on = option(L"-on"), ot = option(L"-ot"), rec = option(L"-rec");
    // Rejects commands where -ot is missing or is the last word.
    if (ot + 1 >= words.size()) return std::nullopt;
    BackupPlan plan;
    const std::wstring type = base::UpperCase(text(ot + 1));
    if (type.starts_with(L"REG")) plan.type = L"reg";
    else if (type.starts_with(L"FILE")) plan.type = L"file";
    else return std::nullopt;

    // Also catches a missing -on, whose index words.size() is above any found -ot.
    if (on > ot) return std::nullopt;
    // Everything between -on and -ot, trimmed, so a name split into several words stays whole,
    // quotes included.
    plan.objectText = base::TrimmedCopy(std::wstring_view(command).substr(words[on].end, words[ot].begin - words[on].end));
    if (rec + 1 < words.size()) plan.recursion = text(rec + 1);

    // What the command changes, read from everything but the object's name.
    const std::wstring upper = base::UpperCase(command.substr(0, words[on].end) + command.substr(words[ot].begin));
    const std::size_t dacl = upper.find(L"DACL");
    const bool hasDacl = dacl != std::wstring::npos;
    const bool hasSacl = upper.find(L"SACL") != std::wstring::npos;
    plan.parts = L"d,s";
    // Only DACL gives "d", only SACL gives "s", and both or neither give "d,s". When the first
    // DACL found follows an underscore, the parts stay "d,s". A change command from ChangeCommand
    // ends in w:dacl and so gives "d".
    if (hasDacl && !hasSacl && (dacl == 0 || upper[dacl - 1] != L'_')) plan.parts = L"d";
    else if (hasSacl && !hasDacl) plan.parts = L"s";
    // Owner and group are added on top, e.g. "d" becomes "d,o,g" when both SETOWNER and SETGROUP
    // appear.
    if (upper.find(L"SETOWNER") != std::wstring::npos) plan.parts += L",o";
    if (upper.find(L"SETGROUP") != std::wstring::npos) plan.parts += L",g";
    return plan;
}

// objectText keeps its own quotes and is not quoted again. E.g. -on "C:\App" -ot file -actn list
// -lst "f:sddl;w:d" -bckp "X".
std::wstring BackupCommand(const BackupPlan& plan, const std::wstring& backupFile) {
    std::wstring command = L"-on " + plan.objectText + L" -ot " + plan.type + L" -actn list -lst " + kQuote +
                           L"f:sddl;w:" + plan.parts + kQuote;
    if (!plan.recursion.empty()) command += L" -rec " + plan.recursion;
    return command + L" -bckp " + kQuote + backupFile + kQuote;
}

// The -on value is the fixed text "dummy entry", not the object's name. Only the backup file
// varies, with "<IMP>" in front for a backup taken as the logged-on user.
std::wstring RestoreCommand(const std::wstring& backupFile, bool asLoggedOnUser) {
    return std::wstring(asLoggedOnUser ? L"<IMP>" : L"") + L"-on " + kQuote + L"dummy entry" + kQuote +
           L" -ot file -actn restore -bckp " + kQuote + backupFile + kQuote;
}

ChangeOutcome OutcomeOfChange(unsigned long code) {
    static const struct {
        unsigned long code;
        const wchar_t* meaning;
    } kMeanings[] = {{2, L"General Error"},
                     {3, L"Parameters incorrect"},
                     {4, L"Object could not be set"},
                     {5, L"access is denied / call to GetNamedSecurityInfo failed"},
                     {6, L"The SID for a trustee could not be found"},
                     {7, L"permissions specified are invalid"},
                     {8, L"permissions specified are invalid"},
                     {9, L"permissions specified are invalid"},
                     {10, L"permissions specified are invalid"},
                     {11, L"permissions specified are invalid"},
                     {12, L"privilege could not be enabled"},
                     {13, L"privilege could not be disabled"},
                     {20, L"registry path is incorrect"},
                     {22, L"registry key could not be opened"},
                     {23, L"enumeration of registry keys failed"},
                     {99, L"access is denied"}};
    // Success is no error and keeps the restore line.
    if (code == 0) return {L" - Success modifying security permissions", false, true};
    for (const auto& m : kMeanings) {
        // Known failure codes are errors. Only 12 and 13, the privilege codes, still keep the
        // restore line.
        if (m.code == code)
            return {L" - ERROR: Unable to modify security permissions - return error code: " + std::to_wstring(code) +
                        L" (" + m.meaning + L")",
                    true, code == 12 || code == 13};
    }
    // Codes not in the table, such as 1 or 21, are errors that drop the restore line.
    return {L" - ERROR: Possible problem modifying security permissions - return error code: " + std::to_wstring(code),
            true, false};
}

unsigned long WithAccessDenied(unsigned long code, const std::wstring& output) {
    // Only a 0 is changed: e.g. an output of "Access is denied" with exit code 0 gives 99, while
    // nonzero codes pass unchanged.
    if (code == 0 && base::UpperCase(output).find(L"ACCESS IS DENIED") != std::wstring::npos) return 99;
    return code;
}

}  // namespace engine
