#include "engine/upgrade_items.h"

#include <algorithm>

#include "base/text.h"

namespace engine {

namespace {

constexpr std::wstring_view kRecursive = L"<RECURSIVE>";

bool IsRecursiveSource(const std::wstring& source) { return base::EndsWithNoCase(source, kRecursive); }

// The folder an install item writes into: a pattern item's target names
// its files in that folder, too.
std::wstring InstallFolderOf(const definition::FileItem& item) { return FolderOfPath(item.TargetPath); }

bool SameFolder(std::wstring_view a, std::wstring_view b) {
    return base::EqualsNoCase(base::WithoutTrailingBackslash(a), base::WithoutTrailingBackslash(b));
}

// `inner` is `outer` or, when deeper ones count, lies below it.
bool FolderWithin(const std::wstring& inner, const std::wstring& outer, bool deeperToo) {
    return SameFolder(inner, outer) || (deeperToo && base::IsPathInside(inner, outer));
}

}  // namespace

std::wstring FolderOfPath(std::wstring_view path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash));
}

std::wstring NameOfPath(std::wstring_view path) {
    const std::size_t slash = path.rfind(L'\\');
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

bool IsPatternPath(std::wstring_view path) { return NameOfPath(path).find_first_of(L"*?") != std::wstring::npos; }

bool NameMatches(std::wstring_view pattern, std::wstring_view name) {
    if (pattern == L"*.*" || pattern == L"*") return true;
    const std::wstring p = base::UpperCase(pattern), n = base::UpperCase(name);
    // The last "*" seen and where in the name it began to stand, to try it
    // over one more character when a later part fails.
    std::size_t pi = 0, ni = 0, star = std::wstring::npos, starName = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == L'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == L'*') {
            star = pi++;
            starName = ni;
        } else if (star != std::wstring::npos) {
            pi = star + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == L'*') ++pi;
    return pi == p.size();
}

UpgradeItemShape ShapeOf(const definition::UpgradeFileItem& item) {
    UpgradeItemShape shape;
    shape.source = item.From;
    shape.recursive = IsRecursiveSource(shape.source);
    if (shape.recursive) shape.source.resize(shape.source.size() - kRecursive.size());
    shape.sourceFolder = FolderOfPath(shape.source);
    if (IsPatternPath(shape.source)) shape.pattern = NameOfPath(shape.source);
    // A pattern item's target is the folder its files go to; a target
    // naming files ("*.*") stands for that folder too.
    if (shape.pattern.empty()) shape.targetFolder = FolderOfPath(item.To);
    else shape.targetFolder = IsPatternPath(item.To) ? FolderOfPath(item.To) : base::WithoutTrailingBackslash(item.To);
    return shape;
}

std::wstring UpgradeItemText(const definition::UpgradeFileItem& item) { return item.From + L"<TO>" + item.To; }

bool StaysInOnePlace(const definition::UpgradeFileItem& item) {
    const UpgradeItemShape shape = ShapeOf(item);
    if (shape.pattern.empty()) return base::EqualsNoCase(shape.source, item.To);
    return SameFolder(shape.sourceFolder, shape.targetFolder);
}

std::vector<std::wstring> DecideFirstUpgradeModes(std::vector<definition::UpgradeFileItem>& upgrades,
                                                  std::vector<definition::FileItem>& installs, const ModeRules& rules) {
    std::vector<std::wstring> log;
    for (definition::FileItem& install : installs) {
        if (install.NoUpgrade != 1) continue;
        const std::wstring folder = InstallFolderOf(install);
        for (const definition::UpgradeFileItem& upgrade : upgrades) {
            const UpgradeItemShape shape = ShapeOf(upgrade);
            if (!FolderWithin(folder, shape.targetFolder, shape.recursive)) continue;
            // The user's data is there to take the new copy's place.
            if (rules.exists(shape.pattern.empty() ? shape.source : shape.sourceFolder)) {
                install.NoUpgrade = 2;
                break;
            }
        }
    }
    if (rules.forceCopy)
        log.push_back(L" - Upgrade Force Copy mode set.  All files will be upgraded by using temp method with "
                      L"copying.");
    for (definition::UpgradeFileItem& upgrade : upgrades) {
        if (rules.forceCopy || rules.leaveOld) {
            upgrade.Mode = definition::UpgradeMode::ThroughTemp;
            continue;
        }
        const UpgradeItemShape shape = ShapeOf(upgrade);
        // A file the new version installs where the item's files stay would
        // take their place; one it leaves out (carried over) cannot.
        const bool conflicts = std::any_of(installs.begin(), installs.end(), [&](const definition::FileItem& install) {
            if (install.NoUpgrade == 2) return false;
            const std::wstring folder = InstallFolderOf(install);
            return FolderWithin(folder, shape.targetFolder, shape.recursive) ||
                   (IsRecursiveSource(install.SourcePath) && base::IsPathInside(shape.targetFolder, folder));
        });
        if (!conflicts) continue;
        upgrade.Mode = definition::UpgradeMode::ThroughTemp;
        log.push_back(L" - The following upgrade item will be upgraded via temp method because it potentially "
                      L"conflicts with an install item: " + UpgradeItemText(upgrade));
    }
    return log;
}

std::vector<std::wstring> OldFoldersHolding(const std::vector<std::wstring>& oldFolders, const std::wstring& folder,
                                            const std::vector<std::wstring>& created) {
    std::vector<std::wstring> found;
    for (const std::wstring& line : oldFolders) {
        const std::wstring old = base::WithoutTrailingBackslash(base::Trim(line));
        if (old.empty() || !base::IsPathInside(folder, old)) continue;
        const auto same = [&old](const std::wstring& other) { return SameFolder(other, old); };
        if (std::any_of(created.begin(), created.end(), same) || std::any_of(found.begin(), found.end(), same))
            continue;
        found.push_back(old);
    }
    // A folder is made before the folders in it.
    std::stable_sort(found.begin(), found.end(),
                     [](const std::wstring& a, const std::wstring& b) { return a.size() < b.size(); });
    return found;
}

}  // namespace engine
