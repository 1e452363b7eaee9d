/*
 * Reads three kinds of multi-line block of a definition. Each parser first finds the closing line,
 * which throws when there is none within the block's reach. It then reads only the lines between
 * the opening and closing lines. Custom-prerequisite and ACL blocks are read through key tables.
 * Each entry pairs a key, where on the line the key may stand, and a setter, and every line is
 * tried against every entry. Task blocks keep their lines as raw text and pick out only the two
 * audience codes. The same tables supply the lists of key names.
 */
#include "definition/block_parsers.h"

#include "base/text.h"
#include "definition/definition_errors.h"
#include "definition/key_line.h"
#include "definition/setting_values.h"
#include "definition/task_definition.h"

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
        // The first line holding the marker ends the block.
        if (KeyLine(LineAt(lines, n)).Contains(upperMarker)) return n;
    }
}

template <typename T>
void AppendLimited(std::vector<T>& list, T entry) {
    // A full list makes the whole block fail instead of dropping the entry.
    if (list.size() >= CustomPrerequisite::kMaxListEntries) throw MissingValuesError();
    list.push_back(std::move(entry));
}

std::wstring Trimmed(std::wstring_view value) { return base::TrimmedCopy(value); }

// One row of a key table: the key text, its KeyPlace and the setter that stores the value in the
// item.
template <typename Item>
struct BlockKey {
    std::wstring_view key;
    KeyPlace place;
    void (*apply)(std::wstring_view value, Item& item);
};

// A task's own keys, read when the task is made, and these two that say
// for whom it is made.
constexpr std::wstring_view kAppliesTo = L"APPLIESTO:";
constexpr std::wstring_view kNaDoWhere = L"NADOWHERE:";

// S is given only to the three list keys. "FILE:" also stands inside "IUFILE:" and "RUNFILE:", so
// requiring the start keeps those lines out of Files.
constexpr auto A = KeyPlace::Anywhere;
constexpr auto S = KeyPlace::Start;
using C = CustomPrerequisite;

// Each line is read for every key, in this order.
constexpr BlockKey<C> kCustomPrerequisiteKeys[] = {
    {L"SPECIALFLAG:", A, [](std::wstring_view v, C& r) { r.SpecialFlag = IntegerValue(v); }},
    {L"NOINSTALLOS:", A, [](std::wstring_view v, C& r) { r.NoInstallOs = Trimmed(v); }},
    {L"MODETOUSE:", A, [](std::wstring_view v, C& r) { r.ModeToUse = IntegerValue(v); }},
    {L"RUNCHECKEXE:", S, [](std::wstring_view v, C& r) { AppendLimited(r.RunCheckExe, Trimmed(v)); }},
    {L"REQUIRES:", S, [](std::wstring_view v, C& r) { AppendLimited(r.Requires, Trimmed(v)); }},
    {L"FILE:", S, [](std::wstring_view v, C& r) { AppendLimited(r.Files, Trimmed(v)); }},
    {L"REGISTRYVIEW:", A, [](std::wstring_view v, C& r) { r.RegistryView = IntegerValue(v); }},
    {L"SYSFOLDERMODE:", A, [](std::wstring_view v, C& r) { r.SysFolderMode = IntegerValue(v); }},
    {L"REGISTRY:", A, [](std::wstring_view v, C& r) { AppendLimited(r.RegistryChecks, ParseRegistryCheck(v)); }},
    {L"ACTIONTOTAKE:", A, [](std::wstring_view v, C& r) { r.ActionToTake = IntegerValue(v); }},
    {L"IUNAME:", A, [](std::wstring_view v, C& r) { r.IuName = Trimmed(v); }},
    {L"IUNAME64:", A, [](std::wstring_view v, C& r) { r.IuName64 = Trimmed(v); }},
    {L"IUFILE:", A, [](std::wstring_view v, C& r) { r.IuFile = Trimmed(v); }},
    {L"IULONGERWAIT:", A, [](std::wstring_view v, C& r) { r.IuLongerWait = FlagValue(v); }},
    {L"RUNFILE:", A, [](std::wstring_view v, C& r) { r.RunFile = Trimmed(v); }},
    {L"RUNFILE64:", A, [](std::wstring_view v, C& r) { r.RunFile64 = Trimmed(v); }},
    {L"RUNFILENOW:", A, [](std::wstring_view v, C& r) { r.RunFileNow = FlagValue(v); }},
    {L"WEBPAGE:", A, [](std::wstring_view v, C& r) { r.WebPage = Trimmed(v); }},
    {L"WEBPAGE64:", A, [](std::wstring_view v, C& r) { r.WebPage64 = Trimmed(v); }},
};

// A folder named with a trailing backslash is the same folder.
std::wstring WithoutTrailingBackslash(std::wstring_view value) {
    std::wstring_view object = base::Trim(value);
    if (object.ends_with(L'\\')) object.remove_suffix(1);
    return std::wstring(object);
}

constexpr BlockKey<PermissionItem> kAclKeys[] = {
    {L"ACLWHEN:", A, [](std::wstring_view v, PermissionItem& i) { i.When = Trimmed(v); }},
    {L"ACLAPPLIESTO:", A, [](std::wstring_view v, PermissionItem& i) { i.AppliesTo = Trimmed(v); }},
    {L"ACLMODE:", A, [](std::wstring_view v, PermissionItem& i) { i.Mode = Trimmed(v); }},
    {L"ACLPERMISSION:", A, [](std::wstring_view v, PermissionItem& i) { i.Permission = Trimmed(v); }},
    {L"ACLOBJECT:", A, [](std::wstring_view v, PermissionItem& i) { i.Object = WithoutTrailingBackslash(v); }},
    {L"ACLCUSTOMLINE:", A, [](std::wstring_view v, PermissionItem& i) { i.CustomLine = Trimmed(v); }},
};

// A line can feed several keys. A later line for a single-value key overwrites the earlier one,
// while list keys append.
template <typename Item, std::size_t N>
void ReadBlockLine(const KeyLine& line, const BlockKey<Item> (&keys)[N], Item& item) {
    for (const BlockKey<Item>& key : keys)
        if (auto value = line.Value(key.key, key.place)) key.apply(*value, item);
}

template <typename Item, std::size_t N>
std::vector<std::wstring> NamesOf(const BlockKey<Item> (&keys)[N]) {
    std::vector<std::wstring> names;
    for (const BlockKey<Item>& key : keys) names.emplace_back(key.key);
    return names;
}

}  // namespace

// Markers are found in an upper-cased copy but the parts are cut from the original text, so
// markers match in any case and the parts keep theirs.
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
    // Without <VALUE> the whole text is the key and the other fields keep their defaults.
    if (valueAt == std::wstring::npos) {
        check.Key = value;
        return check;
    }
    check.Key = value.substr(0, valueAt);
    check.ValueName = part(valueAt, 7);
    // "(default)" in any case stands for the key's default value: the name is present but empty.
    if (base::EqualsNoCase(base::Trim(*check.ValueName), L"(DEFAULT)")) check.ValueName->clear();
    check.Type = typeAt != std::wstring::npos ? part(typeAt, 6) : L"STRING";
    if (ifAt != std::wstring::npos) check.ExpectedValue = part(ifAt, 4);
    return check;
}

int ParseCustomPrerequisiteBlock(const DefinitionLines& lines, int startLine,
                                 std::wstring_view name, std::vector<CustomPrerequisite>& out) {
    // The closing line is found before any line is read, so an unclosed block appends nothing.
    const int closing = FindClosingLine(lines, startLine, L"/CUSTOMPREREQUISITE", 100,
                                        UnclosedCustomPrerequisiteError);
    CustomPrerequisite record;
    record.Name = base::Trim(name);
    for (int n = startLine + 1; n < closing; ++n) ReadBlockLine(KeyLine(LineAt(lines, n)), kCustomPrerequisiteKeys, record);
    out.push_back(std::move(record));
    return closing;
}

// Later tests override earlier ones. "NONADMIN" holds "ADMIN" but stays NonAdmin; any "1" wins
// over all, so "ALL 1" gives Admin. Text that matches nothing keeps current.
std::int16_t TaskAppliesTo(std::wstring_view upperText, std::int16_t current) {
    const auto has = [&](std::wstring_view s) { return upperText.find(s) != std::wstring::npos; };
    std::int16_t v = current;
    if (has(L"ALL")) v = kTaskAll;
    // Digits count anywhere, so "10" sets All here and then Admin through the last test.
    if (has(L"0")) v = kTaskAll;
    if (has(L"NONADMIN") || has(L"NON-ADMIN") || has(L"2")) v = kTaskNonAdmin;
    if (has(L"ADMIN") && v != kTaskNonAdmin) v = kTaskAdmin;
    if (has(L"1")) v = kTaskAdmin;
    return v;
}

// There is no "ALL" case here. "ADMIN" counts only at the start of the trimmed text, so "NONADMIN"
// is not read as it.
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
    // A blank name keeps TaskItem's own default name.
    if (!base::Trim(name).empty()) item.Name = base::Trim(name);
    for (int n = startLine + 1; n < closing; ++n) {
        const KeyLine line(LineAt(lines, n));
        // Every line between the markers is kept, sub-key lines included, trimmed and ended by
        // CRLF.
        item.Definition += line.Trimmed() + L"\r\n";
        if (auto v = line.Value(kAppliesTo)) item.AppliesTo = TaskAppliesTo(base::UpperCase(*v), item.AppliesTo);
        if (auto v = line.Value(kNaDoWhere)) item.NaDoWhere = TaskNaDoWhere(base::UpperCase(*v), item.NaDoWhere);
    }
    out.push_back(std::move(item));
    return closing;
}

int ParseAclBlock(const DefinitionLines& lines, int startLine, std::wstring_view name,
                  std::vector<PermissionItem>& out) {
    const int closing = FindClosingLine(lines, startLine, L"/ACLITEM", 15, UnclosedAclItemError);
    PermissionItem item;
    item.Name = base::Trim(name);
    for (int n = startLine + 1; n < closing; ++n) ReadBlockLine(KeyLine(LineAt(lines, n)), kAclKeys, item);
    out.push_back(std::move(item));
    return closing;
}

std::vector<std::wstring> CustomPrerequisiteKeyNames() { return NamesOf(kCustomPrerequisiteKeys); }

std::vector<std::wstring> AclItemKeyNames() { return NamesOf(kAclKeys); }

std::vector<std::wstring> TaskSchedulerItemKeyNames() {
    // Task keys come from the task reader, plus the two audience keys read here.
    std::vector<std::wstring> names = TaskKeyNames();
    names.emplace_back(kAppliesTo);
    names.emplace_back(kNaDoWhere);
    return names;
}

}  // namespace definition
