#include "definition/block_parsers.h"

#include "base/text.h"
#include "definition/definition_errors.h"
#include "definition/key_line.h"
#include "definition/setting_values.h"

#include <initializer_list>

namespace definition {

namespace {

// The closing line of a block that opens at startLine.  A block left open
// within its reach is the author's fault named by unclosed(); one that runs
// past the end of the definition is a missing value.
int FindClosingLine(const DefinitionLines& lines, int startLine, std::wstring_view upperMarker,
                    int reach, DefinitionError (*unclosed)()) {
    for (int n = startLine + 1;; ++n) {
        if (n > startLine + reach) throw unclosed();
        if (n > LineCount(lines)) throw MissingValuesError();
        if (KeyLine(LineAt(lines, n)).Contains(upperMarker)) return n;
    }
}

template <typename T>
void AppendLimited(std::vector<T>& list, T entry) {
    if (list.size() >= CustomPrerequisite::kMaxListEntries) throw MissingValuesError();
    list.push_back(std::move(entry));
}

void SetTrimmed(const KeyLine& line, std::wstring_view key, std::wstring& field) {
    if (auto value = line.Value(key)) field = base::Trim(*value);
}

void ReadCustomPrerequisiteLine(const KeyLine& line, CustomPrerequisite& r) {
    if (auto v = line.Value(L"SPECIALFLAG:")) r.SpecialFlag = IntegerValue(*v);
    SetTrimmed(line, L"NOINSTALLOS:", r.NoInstallOs);
    if (auto v = line.Value(L"MODETOUSE:")) r.ModeToUse = IntegerValue(*v);
    if (auto v = line.Value(L"RUNCHECKEXE:", KeyPlace::Start))
        AppendLimited(r.RunCheckExe, base::TrimmedCopy(*v));
    if (auto v = line.Value(L"REQUIRES:", KeyPlace::Start))
        AppendLimited(r.Requires, base::TrimmedCopy(*v));
    if (auto v = line.Value(L"FILE:", KeyPlace::Start))
        AppendLimited(r.Files, base::TrimmedCopy(*v));
    if (auto v = line.Value(L"REGISTRYVIEW:")) r.RegistryView = IntegerValue(*v);
    if (auto v = line.Value(L"SYSFOLDERMODE:")) r.SysFolderMode = IntegerValue(*v);
    if (auto v = line.Value(L"REGISTRY:")) AppendLimited(r.RegistryChecks, ParseRegistryCheck(*v));
    if (auto v = line.Value(L"ACTIONTOTAKE:")) r.ActionToTake = IntegerValue(*v);
    SetTrimmed(line, L"IUNAME:", r.IuName);
    SetTrimmed(line, L"IUNAME64:", r.IuName64);
    SetTrimmed(line, L"IUFILE:", r.IuFile);
    if (auto v = line.Value(L"IULONGERWAIT:")) r.IuLongerWait = FlagValue(*v);
    SetTrimmed(line, L"RUNFILE:", r.RunFile);
    SetTrimmed(line, L"RUNFILE64:", r.RunFile64);
    if (auto v = line.Value(L"RUNFILENOW:")) r.RunFileNow = FlagValue(*v);
    SetTrimmed(line, L"WEBPAGE:", r.WebPage);
    SetTrimmed(line, L"WEBPAGE64:", r.WebPage64);
}

}  // namespace

RegistryCheck ParseRegistryCheck(std::wstring_view value) {
    const std::wstring upper = base::UpperCase(value);
    const std::size_t valueAt = upper.find(L"<VALUE>");
    const std::size_t typeAt = upper.find(L"<TYPE>");
    const std::size_t ifAt = upper.find(L"<IF>");
    // A part runs from its marker to the next marker present, or the end.
    const auto part = [&](std::size_t markerAt, std::size_t markerLength) {
        std::size_t end = value.size();
        for (std::size_t other : {valueAt, typeAt, ifAt})
            if (other != std::wstring::npos && other > markerAt && other < end) end = other;
        const std::size_t begin = markerAt + markerLength;
        return std::wstring(value.substr(begin, end - begin));
    };

    RegistryCheck check;
    if (valueAt == std::wstring::npos) {
        check.Key = value;
        return check;
    }
    check.Key = value.substr(0, valueAt);
    check.ValueName = part(valueAt, 7);
    if (base::EqualsNoCase(base::Trim(*check.ValueName), L"(DEFAULT)")) check.ValueName->clear();
    check.Type = typeAt != std::wstring::npos ? part(typeAt, 6) : L"STRING";
    if (ifAt != std::wstring::npos) check.ExpectedValue = part(ifAt, 4);
    return check;
}

int ParseCustomPrerequisiteBlock(const DefinitionLines& lines, int startLine,
                                 std::wstring_view name, std::vector<CustomPrerequisite>& out) {
    const int closing = FindClosingLine(lines, startLine, L"/CUSTOMPREREQUISITE", 100,
                                        UnclosedCustomPrerequisiteError);
    CustomPrerequisite record;
    record.Name = base::Trim(name);
    for (int n = startLine + 1; n < closing; ++n)
        ReadCustomPrerequisiteLine(KeyLine(LineAt(lines, n)), record);
    out.push_back(std::move(record));
    return closing;
}

std::int16_t TaskAppliesTo(std::wstring_view upperText, std::int16_t current) {
    const auto has = [&](std::wstring_view s) { return upperText.find(s) != std::wstring::npos; };
    std::int16_t v = current;
    if (has(L"ALL")) v = kTaskAll;
    if (has(L"0")) v = kTaskAll;
    if (has(L"NONADMIN") || has(L"NON-ADMIN") || has(L"2")) v = kTaskNonAdmin;
    if (has(L"ADMIN") && v != kTaskNonAdmin) v = kTaskAdmin;
    if (has(L"1")) v = kTaskAdmin;
    return v;
}

std::int16_t TaskNaDoWhere(std::wstring_view upperText, std::int16_t current) {
    const auto has = [&](std::wstring_view s) { return upperText.find(s) != std::wstring::npos; };
    std::int16_t v = current;
    if (has(L"NONADMIN") || has(L"NON-ADMIN") || has(L"2")) v = kTaskNonAdmin;
    // Authors write "NADOWHERE: ADMIN"; the blank must not hide the word.
    if (base::Trim(upperText).starts_with(L"ADMIN")) v = kTaskAdmin;
    if (has(L"1")) v = kTaskAdmin;
    return v;
}

int ParseTaskSchedulerBlock(const DefinitionLines& lines, int startLine, std::wstring_view name,
                            std::vector<TaskItem>& out) {
    const int closing = FindClosingLine(lines, startLine, L"/TASKSCHEDULERITEM", 80,
                                        UnclosedTaskSchedulerItemError);
    TaskItem item;
    if (!base::Trim(name).empty()) item.Name = base::Trim(name);
    for (int n = startLine + 1; n < closing; ++n) {
        const KeyLine line(LineAt(lines, n));
        item.Definition += line.Trimmed() + L"\r\n";
        if (auto v = line.Value(L"APPLIESTO:"))
            item.AppliesTo = TaskAppliesTo(base::UpperCase(*v), item.AppliesTo);
        if (auto v = line.Value(L"NADOWHERE:"))
            item.NaDoWhere = TaskNaDoWhere(base::UpperCase(*v), item.NaDoWhere);
    }
    out.push_back(std::move(item));
    return closing;
}

int ParseAclBlock(const DefinitionLines& lines, int startLine, std::wstring_view name,
                  std::vector<PermissionItem>& out) {
    const int closing = FindClosingLine(lines, startLine, L"/ACLITEM", 15, UnclosedAclItemError);
    PermissionItem item;
    item.Name = base::Trim(name);
    for (int n = startLine + 1; n < closing; ++n) {
        const KeyLine line(LineAt(lines, n));
        SetTrimmed(line, L"ACLWHEN:", item.When);
        SetTrimmed(line, L"ACLAPPLIESTO:", item.AppliesTo);
        SetTrimmed(line, L"ACLMODE:", item.Mode);
        SetTrimmed(line, L"ACLPERMISSION:", item.Permission);
        if (auto v = line.Value(L"ACLOBJECT:")) {
            std::wstring_view object = base::Trim(*v);
            if (object.ends_with(L'\\')) object.remove_suffix(1);
            item.Object = object;
        }
        SetTrimmed(line, L"ACLCUSTOMLINE:", item.CustomLine);
    }
    out.push_back(std::move(item));
    return closing;
}

}  // namespace definition
