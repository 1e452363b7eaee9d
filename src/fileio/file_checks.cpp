/*
 * Answers existence, write-permission and encoding questions with direct Win32 calls on paths
 * passed through SystemPath, giving false or an empty text on failure. WriteTest creates any
 * missing parents, makes and removes a test file, a test subfolder or both, and afterwards removes
 * the test items and the folders it made.
 */
#include "fileio/file_checks.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "base/handles.h"
#include "base/text.h"
#include "fileio/byte_order_marks.h"
#include "fileio/file_handle_io.h"
#include "fileio/long_path.h"
#include "fileio/text_encoding.h"

namespace fileio {

namespace {

// Names unlikely to meet a real file of the user's.
constexpr std::wstring_view kTestFileName = L"kdjkfjpop76.dat";
constexpr std::wstring_view kTestFolderName = L"1928283Test";

bool PathPresent(const std::wstring& systemPath) {
    return ::GetFileAttributesW(systemPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Walks the list backwards so inner folders go before the folders holding them; a folder that is
// not empty stays.
void RemoveFolders(const std::vector<std::wstring>& outermostFirst) {
    for (auto it = outermostFirst.rbegin(); it != outermostFirst.rend(); ++it)
        ::RemoveDirectoryW(it->c_str());  // only when empty
}

// Creates the folder with every missing parent.  Gives the system paths of
// the folders made, outermost first, or nothing when one could not be made
// (those made so far are removed again).
std::optional<std::vector<std::wstring>> CreateMissingFolders(std::wstring_view folder, bool longPaths) {
    // Walks up to the first present path, so only the missing tail is collected; for a present
    // folder nothing is created.
    std::vector<std::wstring> missing;  // innermost first
    for (std::wstring current(folder); !current.empty(); current = ParentFolder(current)) {
        std::wstring systemPath = SystemPath(current, longPaths);
        if (PathPresent(systemPath)) break;
        missing.push_back(std::move(systemPath));
    }
    std::vector<std::wstring> created;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // Created outermost first, since a folder needs its parent; one that already exists counts
        // as success but is not listed, so the cleanup leaves it alone.
        if (::CreateDirectoryW(it->c_str(), nullptr)) {
            created.push_back(*it);
        } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            RemoveFolders(created);
            return std::nullopt;
        }
    }
    return created;
}

bool CreateTestFile(const std::wstring& systemPath) {
    OpenResult file = OpenSystemFile(systemPath, FileAccess::Write, CREATE_ALWAYS);
    if (!file.handle) return false;
    const std::optional<Bytes> text = EncodeText(L"H", kCodePageAnsi);
    return text && WriteAll(file.handle.get(), *text) &&
           WriteAll(file.handle.get(), LineTerminator(kCodePageAnsi));
}

// Stops at the first failed step, leaving the caller to clean up; in Both mode the test file lies
// in the tested folder beside the subfolder, not inside it.
bool CreateAndRemoveTestItems(const std::wstring& testFolder, const std::wstring& testFile,
                              WriteTestMode mode) {
    if (mode != WriteTestMode::File && !::CreateDirectoryW(testFolder.c_str(), nullptr)) return false;
    if (mode != WriteTestMode::Subfolder) {
        if (!CreateTestFile(testFile) || !::DeleteFileW(testFile.c_str())) return false;
    }
    if (mode != WriteTestMode::File && !::RemoveDirectoryW(testFolder.c_str())) return false;
    return true;
}

}  // namespace

bool FileExists(std::wstring_view path, bool longPathSupport) {
    if (path.empty()) return false;
    const std::wstring systemPath = SystemPath(path, longPathSupport);
    WIN32_FIND_DATAW found;
    // A listing match comes first, so a wildcard pattern counts when any item matches it.
    if (base::FindHandle(::FindFirstFileW(systemPath.c_str(), &found))) return true;
    if (PathPresent(systemPath)) return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION;
}

bool PathOfKindExists(std::wstring_view path, bool folder, bool longPathSupport) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path, longPathSupport).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    // Compares the directory bit with the wanted kind: a file found where a folder is asked for
    // gives false.
    return ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

bool WriteTest(std::wstring_view folder, WriteTestMode mode, bool longPathSupport) {
    // A drive root gets no test file in the combined test.
    if (mode == WriteTestMode::Both && folder.size() < 4) mode = WriteTestMode::Subfolder;
    // A failure to make a missing parent means the user cannot write there, so false comes without
    // any test items.
    const std::optional<std::vector<std::wstring>> created = CreateMissingFolders(folder, longPathSupport);
    if (!created) return false;
    // Every folder made for the test goes again, each only when empty.
    base::ScopeGuard removeCreated([&created] { RemoveFolders(*created); });

    const std::wstring testFile = SystemPath(base::JoinPath(folder, kTestFileName), longPathSupport);
    const std::wstring testFolder = SystemPath(base::JoinPath(folder, kTestFolderName), longPathSupport);
    const auto removeTestItems = [&] {
        ::DeleteFileW(testFile.c_str());
        ::RemoveDirectoryW(testFolder.c_str());
    };
    removeTestItems();  // left over from an earlier, interrupted test
    // On success CreateAndRemoveTestItems has already deleted its items; on failure the second
    // cleanup takes away whatever it left halfway.
    if (CreateAndRemoveTestItems(testFolder, testFile, mode)) return true;
    removeTestItems();
    return false;
}

std::wstring DescribeEncoding(std::wstring_view path, bool longPathSupport) {
    OpenResult file = OpenSystemFile(SystemPath(path, longPathSupport), FileAccess::Read, OPEN_EXISTING);
    if (!file.handle) return {};
    std::uint8_t head[3];
    std::size_t got = 0;
    // At most three bytes are read, enough for the longest mark tested; a shorter file is checked
    // against the marks that fit, and an empty one is ANSI.
    if (!ReadFully(file.handle.get(), head, sizeof head, got)) return {};
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) return L"UNICODE-LITTLE";
    if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) return L"UNICODE-BIG";
    if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return L"UTF-8";
    return L"ANSI";
}

}  // namespace fileio
