#include "engine/permission_commands.h"

#include "base/text.h"

namespace engine {

namespace {

constexpr wchar_t kQuote = L'"';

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

std::wstring ObjectTypeWord(const std::wstring& name) {
    const std::wstring upper = base::UpperCase(name);
    if (upper == L"FILE/FOLDER" || upper == L"FILE" || upper == L"FOLDER") return L"file";
    if (upper == L"REGISTRY" || upper == L"REG") return L"reg";
    return L"";
}

}  // namespace

std::wstring ChangeCommand(const definition::PermissionItem& item, const std::wstring& trustee) {
    const bool sid = base::UpperCase(trustee).find(L"S-1-") != std::wstring::npos;
    return L"-on " + std::wstring(1, kQuote) + item.Object + kQuote + L" -ot " + ObjectTypeWord(item.Name) +
           L" -actn ace -ace " + kQuote + L"n:" + trustee + L";p:" + PermissionWord(item.Permission) + L";m:" +
           ModeWord(item.Mode) + L";s:" + (sid ? L"y" : L"n") + L";w:dacl" + kQuote;
}

std::optional<BackupPlan> PlanBackup(const std::wstring& command) {
    const std::wstring upper = base::UpperCase(command);
    BackupPlan plan;
    if (upper.find(L"-OT REG") != std::wstring::npos) plan.type = L"reg";
    else if (upper.find(L"-OT FILE") != std::wstring::npos) plan.type = L"file";
    else return std::nullopt;

    const std::size_t on = upper.find(L"-ON");
    const std::size_t ot = upper.find(L"-OT");
    if (on == std::wstring::npos || ot == std::wstring::npos || on > ot) return std::nullopt;
    plan.objectText = base::TrimmedCopy(std::wstring_view(command).substr(on + 3, ot - on - 3));

    const std::size_t rec = upper.find(L"-REC");
    if (rec != std::wstring::npos) {
        const std::size_t blank = upper.find(L' ', rec + 5);
        if (blank != std::wstring::npos)
            plan.recursion = base::TrimmedCopy(std::wstring_view(command).substr(rec + 4, blank - rec - 4));
    }

    const std::size_t dacl = upper.find(L"DACL");
    const bool hasDacl = dacl != std::wstring::npos;
    const bool hasSacl = upper.find(L"SACL") != std::wstring::npos;
    plan.parts = L"d,s";
    if (hasDacl && !hasSacl && (dacl == 0 || upper[dacl - 1] != L'_')) plan.parts = L"d";
    else if (hasSacl && !hasDacl) plan.parts = L"s";
    if (upper.find(L"SETOWNER") != std::wstring::npos) plan.parts += L",o";
    if (upper.find(L"SETGROUP") != std::wstring::npos) plan.parts += L",g";
    return plan;
}

std::wstring BackupCommand(const BackupPlan& plan, const std::wstring& backupFile) {
    std::wstring command = L"-on " + plan.objectText + L" -ot " + plan.type + L" -actn list -lst " + kQuote +
                           L"f:sddl;w:" + plan.parts + kQuote;
    if (!plan.recursion.empty()) command += L" -rec " + plan.recursion;
    return command + L" -bckp " + kQuote + backupFile + kQuote;
}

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
    if (code == 0) return {L" - Success modifying security permissions", false, true};
    for (const auto& m : kMeanings) {
        if (m.code == code)
            return {L" - ERROR: Unable to modify security permissions - return error code: " + std::to_wstring(code) +
                        L" (" + m.meaning + L")",
                    true, code == 12 || code == 13};
    }
    return {L" - ERROR: Possible problem modifying security permissions - return error code: " + std::to_wstring(code),
            true, false};
}

unsigned long WithAccessDenied(unsigned long code, const std::wstring& output) {
    if (code == 0 && base::UpperCase(output).find(L"ACCESS IS DENIED") != std::wstring::npos) return 99;
    return code;
}

}  // namespace engine
