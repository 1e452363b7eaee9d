// <INSTALL> and <UPGRADEFILES>: file lines "source<TO>target".
#include <algorithm>
#include <array>

#include "base/text.h"
#include "definition/items_messages.h"
#include "definition/items_sections.h"

namespace definition::items {
namespace {

constexpr auto npos = std::wstring_view::npos;

// System files are installed with version checks and backups one by one, so a
// pattern may not send files there.
void RejectWildcardForSystemFolder(std::wstring_view line, std::wstring_view systemFolder) {
    if (FindMarker(line, L"*.") == npos) return;
    const bool systemTarget = (!systemFolder.empty() && FindMarker(line, systemFolder) != npos) ||
                              FindMarker(line, L"<SYSTEMFOLDER32BIT>") != npos ||
                              FindMarker(line, L"<SYSTEMFOLDER64BIT>") != npos;
    if (systemTarget) FailWith(kWildcardSystemFileMessage);
}

std::wstring_view LastName(std::wstring_view path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == npos ? path : path.substr(slash + 1);
}

// A target that names a folder receives the source's last name: a pattern
// source with a target without pattern, or a bare placeholder target such as
// "<PROGRAMFOLDER>".
std::wstring CompleteTarget(std::wstring_view source, std::wstring_view target) {
    std::wstring_view sourceName = LastName(source);
    const std::size_t recursive = FindMarker(sourceName, L"<RECURSIVE>");
    if (recursive != npos && recursive > 0) sourceName = sourceName.substr(0, recursive);
    const std::wstring_view targetName = LastName(target);

    const bool bareFolder = target.find(L'\\') == npos && targetName.find(L'>') != npos;
    const bool patternIntoFolder =
        FindMarker(sourceName, L"*.") != npos && FindMarker(targetName, L"*.") == npos;
    if (!bareFolder && !patternIntoFolder) return std::wstring(target);
    std::wstring completed;
    completed.reserve(target.size() + 1 + sourceName.size());
    completed = target;
    if (completed.empty() || completed.back() != L'\\') completed += L'\\';
    completed.append(sourceName);
    return completed;
}

int WithAttribute(int attributes, int bit) { return (attributes < 0 ? 0 : attributes) | bit; }

struct FileFlag {
    std::wstring_view name;  // upper case; the words match in any letter case
    void (*apply)(FileItem&);
};

constexpr std::array<FileFlag, 12> kFileFlags{{
    {L"OVERWRITE", [](FileItem& i) { i.OverwriteMode = 1; }},
    {L"ERRORIGNORE", [](FileItem& i) { i.ErrorMode = 0; }},
    {L"REGISTERNONE", [](FileItem& i) { i.RegisterMode = 1; }},
    {L"REGISTER32", [](FileItem& i) { i.RegisterMode = 2; }},
    {L"REGISTER64", [](FileItem& i) { i.RegisterMode = 3; }},
    {L"REGISTER", [](FileItem& i) { i.RegisterMode = 4; }},
    {L"NOUPGRADE", [](FileItem& i) { i.NoUpgrade = 1; }},
    {L"ATTRIBREADONLY", [](FileItem& i) { i.Attributes = WithAttribute(i.Attributes, 1); }},
    {L"ATTRIBHIDDEN", [](FileItem& i) { i.Attributes = WithAttribute(i.Attributes, 2); }},
    {L"ATTRIBNORMAL", [](FileItem& i) { i.Attributes = 0; }},
    {L"ACC32", [](FileItem& i) { i.AccessView = 32; }},
    {L"ACC64", [](FileItem& i) { i.AccessView = 64; }},
}};

}  // namespace

bool IsFileFlag(std::wstring_view word) {
    return std::any_of(kFileFlags.begin(), kFileFlags.end(),
                       [word](const FileFlag& f) { return base::EqualsNoCase(word, f.name); });
}

namespace {

// The flags after "<FLAGS>": comma-separated words without blanks (a word
// with a blank is no flag); unknown words are ignored.
void ApplyFlags(std::wstring_view list, FileItem& item) {
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t comma = list.find(L',', begin);
        if (comma == npos) comma = list.size();
        const std::wstring_view word = list.substr(begin, comma - begin);
        begin = comma + 1;
        // Most lines have no flags at all: an empty word is none of them.
        if (word.empty()) continue;
        for (const FileFlag& flag : kFileFlags)
            if (base::EqualsNoCase(word, flag.name)) flag.apply(item);
    }
}

struct TargetMarker {
    const wchar_t* text;
    int registerMode;  // 0: not a registration marker
};

// The markers that end the target text, in the order they are taken off.
constexpr std::array<TargetMarker, 5> kTargetMarkers{
    {{L"<NOREG>", 1}, {L"<REG32>", 2}, {L"<REG64>", 3}, {L"<NOUPGRADE>", 0}, {L"<FLAGS>", 0}}};

// The modes that the lines above a file line set, and the command line's
// word that overrides them.
struct FileModes {
    int errorMode = 1;
    int overwriteMode = 0;
    bool noErrorFile = false;  // "/NOERRORFILE": no file's error stops the run
};

// source: the trimmed text before "<TO>", which the caller has already.
// The parts are cut as views of the line: each path is copied once, into
// the item.
FileItem ParseFileLine(std::wstring_view line, std::size_t to, std::wstring_view source, const ItemsContext& context,
                       const FileModes& modes) {
    FileItem item;
    std::wstring_view target = base::Trim(line.substr(to + 4));

    std::wstring_view flags;
    for (const TargetMarker& marker : kTargetMarkers) {
        const std::size_t at = FindMarker(target, marker.text);
        if (at == npos) continue;
        const std::wstring_view name(marker.text);
        if (marker.registerMode != 0)
            item.RegisterMode = marker.registerMode;
        else if (name == L"<NOUPGRADE>")
            item.NoUpgrade = 1;
        else
            flags = base::Trim(target.substr(at + name.size()));
        target = target.substr(0, at);
    }
    target = base::Trim(target);

    item.SourcePath.reserve(context.SetupFolder.size() + 1 + source.size());
    item.SourcePath = context.SetupFolder;
    if (source.empty() || source.front() != L'\\') item.SourcePath += L'\\';
    item.SourcePath += source;
    item.TargetPath = CompleteTarget(source, target);
    item.ErrorMode = modes.errorMode;
    item.OverwriteMode = modes.overwriteMode;
    ApplyFlags(flags, item);
    if (modes.noErrorFile) item.ErrorMode = 0;
    return item;
}

std::wstring WithoutLeadingBackslash(std::wstring_view text) {
    if (!text.empty() && text.front() == L'\\') text.remove_prefix(1);
    return std::wstring(text);
}

// Returns false for a line without "<TO>".
bool AddUpgradeItem(std::wstring_view rawLine, const ItemsContext& context, InstallItems& items) {
    const std::wstring_view line = base::Trim(rawLine);
    const std::size_t to = FindMarker(line, L"<TO>");
    if (to == npos) return false;
    RejectWildcardForSystemFolder(line, context.SystemFolder);
    items.UpgradeFileItems.push_back({WithoutLeadingBackslash(line.substr(0, to)),
                                      WithoutLeadingBackslash(line.substr(to + 4))});
    return true;
}

}  // namespace

namespace {

// Hands each file line of the section to `take` as it is read, so that a
// caller keeping only the items never holds the lines' parts as well.
template <typename Take>
void ReadEachFileLine(SectionLines lines, const ItemsContext& context, Take&& take) {
    FileModes modes;
    modes.noErrorFile = base::ContainsNoCase(context.CommandLine, L"/NOERRORFILE");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring_view line = base::Trim(lines[i]);
        std::wstring_view key;
        try {
            if (const std::size_t at = FindMarker(line, L"ERRORGENERATE:"); at != npos) {
                key = L"ERRORGENERATE:";
                modes.errorMode = IntegerOrFail(line.substr(at + 14));
            }
            if (const std::size_t at = FindMarker(line, L"OVERWRITE:"); at != npos) {
                key = L"OVERWRITE:";
                modes.overwriteMode = IntegerOrFail(line.substr(at + 10));
            }
            const std::size_t to = FindMarker(line, L"<TO>");
            if (to == npos) continue;
            key = {};
            RejectWildcardForSystemFolder(line, context.SystemFolder);
            FileLine fileLine{i, base::Trim(line.substr(0, to)), FileItem{}, false};
            // The internet-update helper is taken care of by the startup itself.
            fileLine.updateHelper = FindMarker(fileLine.sourceText, L"KVXINTERNETUPDATER.EXE") != npos;
            if (!fileLine.updateHelper) fileLine.item = ParseFileLine(line, to, fileLine.sourceText, context, modes);
            take(std::move(fileLine));
        } catch (ItemsError& error) {
            error.line = static_cast<int>(i) + 1;
            error.key = key;
            throw;
        }
    }
}

}  // namespace

std::vector<FileLine> ReadFileLines(SectionLines lines, const ItemsContext& context) {
    std::vector<FileLine> fileLines;
    fileLines.reserve(lines.size());
    ReadEachFileLine(lines, context, [&fileLines](FileLine&& fileLine) { fileLines.push_back(std::move(fileLine)); });
    return fileLines;
}

void ParseFileSection(SectionLines lines, const ItemsContext& context, InstallItems& items) {
    items.InstallFiles.reserve(items.InstallFiles.size() + lines.size() + 1);
    bool anyFileLine = false;
    ReadEachFileLine(lines, context, [&](FileLine&& fileLine) {
        // Entry 1 waits for the uninstaller, which the install driver fills in.
        if (!anyFileLine && !context.UninstallerExeName.empty()) {
            items.InstallFiles.push_back(FileItem{});
            items.UninstallerSlot = true;
        }
        anyFileLine = true;
        if (!fileLine.updateHelper) items.InstallFiles.push_back(std::move(fileLine.item));
    });
    if (items.InstallFiles.empty()) FailWith(kMissingValuesMessage);
}

void ParseUpgradeFileSection(SectionLines lines, const ItemsContext& context, InstallItems& items) {
    const bool secondProfile = context.ImpersonateUser && !context.NaNoUpgradeAdmin;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!AddUpgradeItem(lines[i], context, items)) continue;
        if (!secondProfile || i >= context.UpgradeFileLinesOtherProfile.size()) continue;
        const std::wstring& other = context.UpgradeFileLinesOtherProfile[i];
        if (other == lines[i]) continue;
        if (context.NoUpgradeFolder && FindMarker(other, L"<UPGRADEFOLDER>") != npos) continue;
        AddUpgradeItem(other, context, items);
    }
}

}  // namespace definition::items
