/*
 * Totals the bytes and files that the install items' sources come to. Sources FileSize cannot find
 * are skipped. Pattern sources go to AddPattern, which splits the source into folder and patterns,
 * lists that folder or its tree, and adds each listed file.
 */
#include "engine/file_work.h"

#include <string>
#include <vector>

#include "base/text.h"
#include "engine/file_copy.h"
#include "engine/file_listing.h"
#include "engine/file_phase.h"

namespace engine {

namespace {

void AddPattern(RunState& s, std::wstring source, FileWork& work) {
    const bool recursive = base::EndsWithNoCase(source, L"<RECURSIVE>");
    // Strips the trailing "<RECURSIVE>" marker, which is 11 characters long.
    if (recursive) source.resize(source.size() - 11);
    const std::size_t slash = source.rfind(L'\\');
    if (slash == std::wstring::npos) return;
    const std::wstring folder = source.substr(0, slash);
    const std::vector<std::wstring> patterns = SplitPatterns(source.substr(slash + 1));
    std::vector<ListedFolder> folders;
    if (recursive) folders = ListFoldersRecursively(folder, kMaxListedFolders, MatchesEveryFile(patterns));
    else folders.push_back({folder, {}, {}, false});
    std::size_t listed = 0;
    for (ListedFolder& each : folders) {
        if (s.frontEnd) s.frontEnd->KeepAnswering();
        // A recursive listing may already hold the files it matched; otherwise the folder is
        // listed here against the patterns.
        const std::vector<ListedFile> files = each.filesKept ? each.TakeFiles() : MatchingFiles(each.path, patterns);
        for (const ListedFile& file : files) {
            // Once kMaxListedFiles files are counted, the whole pattern stops adding, in this
            // folder and in any later one.
            if (++listed > kMaxListedFiles) return;
            // A file with no positive size still counts as a file but adds no bytes.
            if (file.size > 0) work.bytes += file.size;
            ++work.files;
        }
    }
}

}  // namespace

FileWork MeasureFileWork(RunState& s) {
    FileWork work;
    for (const definition::FileItem& item : s.items.InstallFiles) {
        if (IsPatternSource(item.SourcePath)) {
            AddPattern(s, item.SourcePath, work);
            continue;
        }
        const std::int64_t size = FileSize(item.SourcePath);
        if (size < 0) continue;
        work.bytes += size;
        ++work.files;
    }
    return work;
}

}  // namespace engine
