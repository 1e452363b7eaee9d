/*
 * Rewrites the old installation's uninstall record before an upgrade so the old removal spares
 * files the new version keeps in place. EditOldRecord copies lines outside <UNINSTALLFILES>, takes
 * the engine version from the header, and runs each file line through a LineEdit against eligible
 * upgrade items. Each line is then dropped, or kept and followed by KEEP: lines for files its
 * pattern would take. Items whose files are overwrite backups, or whose record predates KEEP
 * lines, switch to ThroughTemp instead. FindAffectedRecords walks records chained through
 * RUNPROGRAMS lines and collects backup folder numbers.
 */
#include "engine/old_record_edit.h"

#include <algorithm>

#include "base/text.h"
#include "engine/upgrade_items.h"
#include "journal/stored_forms.h"

namespace engine {

namespace {

using definition::UpgradeMode;

bool InList(const std::vector<std::wstring>& list, std::wstring_view path) {
    return std::any_of(list.begin(), list.end(), [path](const std::wstring& p) { return base::EqualsNoCase(p, path); });
}

// Versions order by major, then minor, each as a whole number, so 8.10 is above 8.2.
bool Lower(const EngineVersion& a, const EngineVersion& b) {
    return a.major < b.major || (a.major == b.major && a.minor < b.minor);
}

std::wstring VersionText(const std::optional<EngineVersion>& version) {
    const EngineVersion v = version.value_or(EngineVersion{});
    return std::to_wstring(v.major) + L"." + std::to_wstring(v.minor);
}

// An empty how means the line named the file itself. Otherwise the message names the pattern route
// that matched.
std::wstring Forgone(const std::wstring& how, const std::wstring& line) {
    const std::wstring tail =
        L" on the following line but it was also found in an overwritefilebackups entry so we will forego kvxun "
        L"upgrade processing: " + line;
    return how.empty() ? L" - An exact match was found" + tail : L" - A match was found (via " + how + L")" + tail;
}

// These texts go both into log messages and into the how argument of Spared and Keepable.
constexpr wchar_t kViaUpgradePattern[] = L"upgrade *.something processing";
// The old line is a pattern and the item one file: the line takes the
// file as it is on disk now (A), or would take it by its name once it is
// there (B: the file is not there yet; the old removal must not take one
// made before it runs, and the new records take over the old line's claim).
constexpr wchar_t kViaRecordPattern[] = L"kvxun *.something processingA";
constexpr wchar_t kViaRecordPatternByName[] = L"kvxun *.something processingB";
constexpr wchar_t kViaBothPatterns[] = L"both upgrade/kvxun *.something processingC";

// One file line of the old record against the items whose files stay.
class LineEdit {
public:
    // line_ is declared before path_, so it is filled before path_ is parsed from it. facts_,
    // version_ and edit_ are references, so a LineEdit must not outlive the loop iteration that
    // builds it.
    LineEdit(std::wstring line, const RecordEditFacts& facts, const std::optional<EngineVersion>& version,
             RecordEdit& edit)
        : line_(std::move(line)), path_(journal::ParseFileLine(line_).path), facts_(facts), version_(version),
          edit_(edit) {}

    // Called once per eligible item for the same line. current_ records the item so Remove and
    // Keep can set its mode.
    void For(definition::UpgradeFileItem& item, const std::vector<std::wstring>& itemFiles) {
        current_ = &item;
        const UpgradeItemShape shape = ShapeOf(item);
        // A plain line matches a plain item by its source path, or a pattern item when the path is
        // among the item's files. If spared, the line is removed.
        if (!IsPatternPath(path_)) {
            const bool plain = shape.pattern.empty();
            if (plain ? !base::EqualsNoCase(path_, shape.source) : !InList(itemFiles, path_)) return;
            if (!Spared(item, {path_}, plain ? L"" : kViaUpgradePattern)) return;
            Remove(plain ? L" - Removed line (exact match): "
                         : L" - Removed line (via upgrade *.something processing): ");
            return;
        }
        // The old line is a pattern: what of the item it takes is kept.
        const std::wstring folder = FolderOfPath(path_), pattern = NameOfPath(path_);
        // A file is taken only when its folder equals the line's folder and its name matches the
        // line's pattern. So a line for C:\App never takes a file in C:\App\sub.
        const auto takes = [&](const std::wstring& file) {
            return base::EqualsNoCase(FolderOfPath(file), folder) && NameMatches(pattern, NameOfPath(file));
        };
        if (shape.pattern.empty()) {
            if (!takes(shape.source)) return;
            // When no fileExists fact is given, the file counts as not there, which chooses the
            // by-name route B.
            const bool there = facts_.fileExists && facts_.fileExists(shape.source);
            const std::wstring how = there ? kViaRecordPattern : kViaRecordPatternByName;
            if (Spared(item, {shape.source}, how) && Keepable(item, how))
                Keep({shape.source}, L" - Added line (via " + how + L"): ");
            return;
        }
        std::vector<std::wstring> taken;
        for (const std::wstring& file : itemFiles)
            if (takes(file)) taken.push_back(file);
        // An empty taken list still counts as spared, since no file in it is a backup, so the line
        // is removed.
        if (base::EqualsNoCase(shape.source, path_)) {
            // The item names the line's own pattern: the line goes whole.
            if (Spared(item, taken, kViaBothPatterns))
                Remove(L" - Removed line (via both upgrade/kvxun *.something processingC): ");
            return;
        }
        // Otherwise only the taken files are kept, and only when at least one file was taken.
        if (!taken.empty() && Spared(item, taken, kViaBothPatterns) && Keepable(item, kViaBothPatterns))
            Keep(taken, L" - Added line (via both upgrade/kvxun *.something processingC): ");
    }

    // Called once per line after all items. An unremoved line stays in the record. A removed line
    // goes to the log with the first removal message, and to carried. Each kept file follows as a
    // KEEP: line and is also carried.
    void Finish() {
        if (removedAs_.empty()) edit_.lines.push_back(line_);
        else {
            edit_.log.push_back(removedAs_ + line_);
            edit_.carried.push_back(line_);
        }
        for (const std::wstring& file : kept_) {
            edit_.lines.push_back(L"KEEP:" + file);
            edit_.carried.push_back(file);
        }
    }

private:
    // The old removal would put an original of these back over them: the
    // item goes through the temporary area instead.
    bool Spared(definition::UpgradeFileItem& item, const std::vector<std::wstring>& files, const std::wstring& how) {
        // If none of the files is an overwrite backup, the item proceeds. If any is, the item goes
        // to ThroughTemp, the edit is forgone for this line and the reason is logged.
        if (std::none_of(files.begin(), files.end(), facts_.backedUp)) return true;
        item.Mode = UpgradeMode::ThroughTemp;
        edit_.log.push_back(Forgone(how, line_));
        return false;
    }

    bool Keepable(definition::UpgradeFileItem& item, const std::wstring& how) {
        // Only a known record version of 8.2 or later understands KEEP lines. An unknown version
        // counts as too old.
        if (version_ && KnowsKeepLines(*version_)) return true;
        item.Mode = UpgradeMode::ThroughTemp;
        edit_.log.push_back(L" - Needed to add a KEEP directive (via " + how +
                            L"), but the Uninstaller version associated with the kvxun file was not v8.2 or greater "
                            L"(detected version: " + VersionText(version_) +
                            L"), thus processing mode for the following upgrade item was set to 2 for temp method "
                            L"processing later: " + UpgradeItemText(item));
        return false;
    }

    void Remove(const wchar_t* how) {
        // When several items remove the same line, the first removal message is the one logged.
        if (removedAs_.empty()) removedAs_ = how;
        current_->Mode = UpgradeMode::KeptByRecords;
    }

    void Keep(const std::vector<std::wstring>& files, const std::wstring& how) {
        for (const std::wstring& file : files) {
            // A file already kept for this line by an earlier item gets no second KEEP line.
            if (InList(kept_, file)) continue;
            kept_.push_back(file);
            edit_.log.push_back(how + (L"KEEP:" + file));
        }
        current_->Mode = UpgradeMode::KeptByRecords;
    }

    std::wstring line_, path_;
    const RecordEditFacts& facts_;
    const std::optional<EngineVersion>& version_;
    RecordEdit& edit_;
    definition::UpgradeFileItem* current_ = nullptr;
    // Empty while the line has not been removed.
    std::wstring removedAs_;
    std::vector<std::wstring> kept_;
};

}  // namespace

// Takes the text after the first ".EXE" up to the ".DAT" that follows a later "KVXUN", removes
// quotes and trims it. Example: run.exe "C:\P\kvxun1.dat" gives C:\P\kvxun1.dat, keeping the
// line's case.
std::optional<std::wstring> RecordRunBy(std::wstring_view line) {
    const std::wstring upper = base::UpperCase(line);
    const std::size_t exe = upper.find(L".EXE");
    if (exe == std::wstring::npos) return std::nullopt;
    const std::size_t record = upper.find(L"KVXUN", exe + 4);
    if (record == std::wstring::npos) return std::nullopt;
    const std::size_t dat = upper.find(L".DAT", record);
    if (dat == std::wstring::npos) return std::nullopt;
    std::wstring path(line.substr(exe + 4, dat + 4 - (exe + 4)));
    std::erase(path, L'"');
    path = base::TrimmedCopy(path);
    if (path.empty()) return std::nullopt;
    return path;
}

// Worklist walk: a record's RUNPROGRAMS section can name further records. Each is appended only
// once, ignoring case, so cycles end. Records that cannot be read are skipped and left out of
// paths.
AffectedRecords FindAffectedRecords(const std::wstring& oldRecord, const RecordReader& read) {
    AffectedRecords found;
    std::vector<std::wstring> candidates{oldRecord};
    for (std::size_t n = 0; n < candidates.size(); ++n) {
        const std::optional<std::vector<std::wstring>> lines = read(candidates[n]);
        if (!lines) continue;
        found.paths.push_back(candidates[n]);
        bool inRunPrograms = false;
        for (const std::wstring& raw : *lines) {
            const std::wstring_view line = base::Trim(raw);
            const std::wstring upper = base::UpperCase(line);
            if (upper == L"<RUNPROGRAMS>") inRunPrograms = true;
            else if (upper == L"</RUNPROGRAMS>") inRunPrograms = false;
            else if (inRunPrograms) {
                const auto record = RecordRunBy(line);
                if (record && !InList(candidates, *record)) candidates.push_back(*record);
            } else if (upper.starts_with(L"OVFOLDERNUM:")) {
                // Skips the 12-character prefix, then ignores numbers outside 1 to 99999 and
                // repeats.
                const auto number = base::ParseInteger(line.substr(12));
                if (!number || *number <= 0 || *number >= 100000) continue;
                std::vector<int>& folders = found.backupFolders;
                if (std::find(folders.begin(), folders.end(), *number) == folders.end())
                    folders.push_back(static_cast<int>(*number));
            }
        }
    }
    return found;
}

// Takes the digit runs on each side of the first dot. Example: "Setup 8.25)" gives 8.25, while
// "v.3" or "8." give nothing. Each part must be at most 9999.
std::optional<EngineVersion> ParseEngineVersion(std::wstring_view text) {
    const std::size_t dot = text.find(L'.');
    if (dot == std::wstring_view::npos) return std::nullopt;
    const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    std::size_t begin = dot, end = dot + 1;
    while (begin > 0 && digit(text[begin - 1])) --begin;
    while (end < text.size() && digit(text[end])) ++end;
    const auto major = base::ParseInteger(text.substr(begin, dot - begin));
    const auto minor = base::ParseInteger(text.substr(dot + 1, end - dot - 1));
    if (begin == dot || end == dot + 1 || !major || !minor || *major > 9999 || *minor > 9999) return std::nullopt;
    return EngineVersion{static_cast<int>(*major), static_cast<int>(*minor)};
}

std::optional<EngineVersion> VersionInHeader(std::wstring_view line) {
    constexpr std::wstring_view kHeader = L"*(Created with KVX Setup";
    // Skips the 24-character header text and searches the rest. Example: "*(Created with KVX Setup
    // 8.2)" gives 8.2.
    if (!base::StartsWithNoCase(line, kHeader)) return std::nullopt;
    return ParseEngineVersion(line.substr(24));
}

// Example: 8.2, 8.10 and 9.0 qualify; 8.1 and 7.99 do not.
bool KnowsKeepLines(const EngineVersion& version) { return !Lower(version, EngineVersion{8, 2}); }

RecordEdit EditOldRecord(const std::vector<std::wstring>& lines, std::vector<definition::UpgradeFileItem>& items,
                         const RecordEditFacts& facts) {
    // Undecided items that stay in one place become StaysInPlace first. Only those items and ones
    // already KeptByRecords are matched against file lines.
    for (definition::UpgradeFileItem& item : items)
        if (item.Mode == UpgradeMode::Undecided && StaysInOnePlace(item)) item.Mode = UpgradeMode::StaysInPlace;
    RecordEdit edit;
    std::optional<EngineVersion> version;
    bool inFiles = false;
    for (const std::wstring& line : lines) {
        const std::wstring_view trimmed = base::Trim(line);
        const std::wstring upper = base::UpperCase(trimmed);
        if (!inFiles) {
            edit.lines.push_back(line);
            // Header lines come before the files section, so the version is settled before any
            // file line is edited.
            if (const auto header = VersionInHeader(trimmed)) {
                version = header;
            } else if (upper.starts_with(L"CORRESPONDING_UNINSTALLER_FULLPATH:")) {
                // An older uninstaller there is replaced by this setup's
                // before the old version is removed.
                const std::wstring uninstaller = base::TrimmedCopy(trimmed.substr(35));
                // This setup's own uninstaller version replaces the record's when that is unknown
                // or older and the named uninstaller exists.
                if ((!version || Lower(*version, facts.ownUninstaller)) && facts.fileExists(uninstaller))
                    version = facts.ownUninstaller;
            }
            // The <UNINSTALLFILES> line itself was already copied above, so only the lines after
            // it are edited.
            inFiles = upper == L"<UNINSTALLFILES>";
            continue;
        }
        // Either end marker closes the section. A later <UNINSTALLFILES> line opens editing again.
        if (upper == L"</UNINSTALLFILES>" || upper == L"--SETUPCREATEDFOLDERSFLAG--") {
            inFiles = false;
            edit.lines.push_back(line);
            continue;
        }
        // Blank lines and KEEP lines left by an earlier edit pass through unchanged.
        if (trimmed.empty() || upper.starts_with(L"KEEP:")) {
            edit.lines.push_back(line);
            continue;
        }
        // Edited lines are written back trimmed, so they lose their leading and trailing spaces.
        LineEdit lineEdit(std::wstring(trimmed), facts, version, edit);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const UpgradeMode mode = items[i].Mode;
            // Items sent to ThroughTemp by an earlier line are never matched again.
            if (mode != UpgradeMode::StaysInPlace && mode != UpgradeMode::KeptByRecords) continue;
            static const std::vector<std::wstring> kNone;
            // Item files are looked up by item index. An item beyond that list gets an empty one.
            lineEdit.For(items[i], i < facts.itemFiles.size() ? facts.itemFiles[i] : kNone);
        }
        lineEdit.Finish();
    }
    return edit;
}

}  // namespace engine
