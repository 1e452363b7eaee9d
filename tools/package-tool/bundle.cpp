/*
 * Builds a one-file installer by appending a package folder's files to a bare bootstrapper stub.
 * It locates Setup.exe in the folder, checks its definition and reads the program name and version
 * from it. Each file is then streamed by PackFile into a delete-on-close scratch file, deflated or
 * stored as is, while an in-memory index collects one record per file. A header with the magic,
 * index size, data size and unpacked total is hashed together with the index and all scratch data,
 * and the digest is appended to it. Stub, header, index and data go to a .partial file that is
 * renamed onto the output only when every write succeeded.
 */
#include "bundle.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwctype>
#include <vector>

#include "base/handles.h"
#include "base/sha256.h"
#include "bundle_format.h"
#include "check.h"
#include "entry_path.h"
#include "definition/program_settings.h"
#include "definition/stored_definition.h"
#include "file_bytes.h"
#include "fileio/text_encoding.h"
#include "pe_overlay.h"

namespace package_tool {

namespace {

// Buffer size for file reads, deflate output and single WriteFile calls: 1 << 20 = 1,048,576
// bytes, small enough that the DWORD casts never truncate.
constexpr std::size_t kChunk = 1 << 20;

// Returns 1 so that callers can end with `return Fail(...)` as their exit code.
int Fail(const std::wstring& message) {
    std::fwprintf(stderr, L"package-tool: %ls\n", message.c_str());
    return 1;
}

// Resolves against the current directory; if GetFullPathNameW fails, the path is kept as given.
// Trailing separators are stripped, but size > 3 keeps a drive root intact: "C:\pkg\" becomes
// "C:\pkg", while "C:\" stays "C:\".
std::wstring FullPath(const std::wstring& path) {
    std::vector<wchar_t> buffer(32768);
    const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    std::wstring full = n == 0 ? path : std::wstring(buffer.data(), n);
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    return full;
}

// Folder of the running executable, cut at its last backslash; used to find the default stub.
std::wstring ProgramFolder() {
    std::vector<wchar_t> buffer(32768);
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    const std::wstring path(buffer.data(), n);
    return path.substr(0, path.rfind(L'\\'));
}

// Every file under folder, as paths relative to it, in a stable order.
void ListFiles(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that cannot be searched adds nothing, and no error is reported.
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::pair<std::wstring, bool>> names;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        names.emplace_back(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // Sorting the (name, isFolder) pairs orders them by ordinal name comparison, so the index
    // order does not depend on what the file system returns. A subfolder's files appear at the
    // place of the folder's name.
    std::sort(names.begin(), names.end());
    for (const auto& [name, isFolder] : names) {
        // The prefix grows by one level per recursion, so "sub\doc\a.txt" is listed with its full
        // relative path.
        if (isFolder)
            ListFiles(folder + L"\\" + name, prefix + name + L"\\", out);
        else
            out.push_back(prefix + name);
    }
}

// "NAME:" and "VERSION:" of the definition's <PROGRAMINFO> block.
bool ProgramNameAndVersion(const std::string& stored, std::wstring& name, std::wstring& version) {
    // The definition is first unscrambled and then decoded with automatic code-page detection, the
    // same way CheckDefinitionBytes reads it.
    const std::string plain = definition::DecByteArrayBinary(stored);
    const fileio::DecodedBuffer decoded = fileio::DecodeBuffer(
        fileio::ByteView(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), fileio::kCodePageAuto);
    bool inside = false;
    std::size_t start = 0;
    const std::wstring& text = decoded.text;
    // Using <= rather than < lets a last line without a newline be read. Each "\r\n" produces an
    // extra empty line, which matches nothing and is harmless.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        // On a blank line find_first_not_of returns npos and erase(0, npos) clears it; the next
        // line then erases from npos + 1 = 0, which leaves it empty as well.
        line.erase(0, line.find_first_not_of(L" \t"));
        line.erase(line.find_last_not_of(L" \t") + 1);
        std::wstring upper = line;
        // The upper-case copy is used only for matching, so NAME: and VERSION: values keep their
        // original case from line.
        for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
        // Only the first NAME: and the first VERSION: inside a <PROGRAMINFO> block are taken.
        // substr(5) and substr(8) drop the prefix, so "VERSION: 1.2" gives " 1.2" before it is
        // cleaned.
        if (upper == L"<PROGRAMINFO>") inside = true;
        else if (upper == L"</PROGRAMINFO>") inside = false;
        else if (inside && upper.rfind(L"NAME:", 0) == 0 && name.empty()) name = line.substr(5);
        else if (inside && upper.rfind(L"VERSION:", 0) == 0 && version.empty()) version = line.substr(8);
        start = end + 1;
    }
    // Both values end up in the output file name. The name goes through MakeProgramId, and the
    // version keeps only letters, digits, '.', '-' and '_', so " 2.0 beta/1" becomes "2.0beta1".
    name = definition::MakeProgramId(name);
    std::wstring safe;
    for (wchar_t c : version)
        if (std::iswalnum(c) || c == L'.' || c == L'-' || c == L'_') safe += c;
    version = safe;
    // Fails when either value is empty after cleanup, for example a VERSION: of "(!)".
    return !name.empty() && !version.empty();
}

// Loops because WriteFile may accept fewer bytes than asked. A zero-byte write counts as failure,
// so the loop cannot spin forever.
bool WriteAll(HANDLE file, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD put = 0;
        const DWORD n = static_cast<DWORD>(std::min(size, kChunk));
        if (!::WriteFile(file, p, n, &put, nullptr) || put == 0) return false;
        p += put;
        size -= put;
    }
    return true;
}

// Reads the current offset by moving zero bytes from FILE_CURRENT; if the call fails, at stays
// zero and 0 is returned.
std::uint64_t Position(HANDLE file) {
    LARGE_INTEGER zero{}, at{};
    ::SetFilePointerEx(file, zero, &at, FILE_CURRENT);
    return static_cast<std::uint64_t>(at.QuadPart);
}

// Values for one index record: storage kind, unpacked size, bytes taken in the data file, and the
// SHA-256 of the unpacked bytes.
struct Packed {
    std::uint8_t storage = bundle::kStored;
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    std::array<std::uint8_t, 32> digest{};
};

// Streams one file into data, compressed unless that does not make it
// smaller (already compressed files are stored as they are).
bool PackFile(const std::wstring& path, HANDLE data, int level, Packed& result) {
    base::FileHandle in(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in) return false;
    // The start offset is needed both to measure packedSize and to rewind if the file ends up
    // stored.
    const std::uint64_t start = Position(data);
    std::vector<unsigned char> input(kChunk), output(kChunk);
    base::Sha256 hash;
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or trailer; memLevel is 8.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    bool ok = true;
    // Reading continues until ReadFile returns 0 bytes. That final empty read sets last, so
    // deflate receives Z_FINISH with no new input.
    for (bool last = false; ok && !last;) {
        DWORD got = 0;
        if (!::ReadFile(in.get(), input.data(), static_cast<DWORD>(input.size()), &got, nullptr)) {
            ok = false;
            break;
        }
        last = got == 0;
        hash.Add(input.data(), got);
        result.size += got;
        z.next_in = input.data();
        z.avail_in = got;
        // Draining repeats while deflate filled the whole output buffer, because more compressed
        // output may still be pending.
        do {
            z.next_out = output.data();
            z.avail_out = static_cast<uInt>(output.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            ok = WriteAll(data, output.data(), output.size() - z.avail_out);
        } while (ok && z.avail_out == 0);
    }
    deflateEnd(&z);
    // On failure the data file keeps partial bytes; the caller gives up on the whole bundle.
    if (!ok) return false;
    result.digest = hash.Finish();
    result.packedSize = Position(data) - start;
    result.storage = bundle::kZlib;
    // Compressed data is kept only if it is strictly smaller than the file. An empty file has size
    // 0, and packedSize < 0 is never true, so it is stored with packedSize 0.
    if (result.packedSize < result.size) return true;
    // Stored as it is: rewind over the packed bytes and copy the file.
    LARGE_INTEGER back;
    back.QuadPart = static_cast<LONGLONG>(start);
    // Truncating at start discards the compressed bytes, so the plain copy takes their place.
    if (!::SetFilePointerEx(data, back, nullptr, FILE_BEGIN) || !::SetEndOfFile(data)) return false;
    LARGE_INTEGER zero{};
    // The input is read again from its start. The size and digest from the first pass stay valid
    // for the stored copy.
    if (!::SetFilePointerEx(in.get(), zero, nullptr, FILE_BEGIN)) return false;
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(in.get(), input.data(), static_cast<DWORD>(input.size()), &got, nullptr)) return false;
        if (got == 0) break;
        if (!WriteAll(data, input.data(), got)) return false;
    }
    result.storage = bundle::kStored;
    result.packedSize = result.size;
    return true;
}

}  // namespace

int BundlePackage(const std::map<std::wstring, std::wstring>& options) {
    // An absent option yields an empty string, so flags such as --force are tested with count
    // instead.
    const auto option = [&options](const wchar_t* name) {
        auto it = options.find(name);
        return it == options.end() ? std::wstring() : it->second;
    };
    // FullPath strips trailing separators, which keeps the setup path and the parent-folder cut
    // below correct.
    const std::wstring folder = FullPath(option(L"folder"));
    const std::wstring setup = folder + L"\\" + bundle::kSetupProgram;
    if (::GetFileAttributesW(setup.c_str()) == INVALID_FILE_ATTRIBUTES)
        return Fail(folder + L" holds no " + bundle::kSetupProgram);
    // The definition is looked up in the same order as CheckPackage uses: first the resource
    // carried by Setup.exe, then KVXset.dat beside it.
    auto definition = EmbeddedDefinition(setup);
    if (!definition) definition = ReadWholeFile(folder + L"\\KVXset.dat");
    if (!definition) return Fail(L"no definition in " + setup + L" (neither carried by it nor KVXset.dat beside it)");
    // Only the presence of --force matters; with it, the check and its printed problems are
    // skipped.
    if (!options.count(L"--force") && !CheckDefinitionBytes(*definition, folder))
        return Fail(L"the definition has faults that stop Setup.exe (see above; --force bundles it all the same)");
    std::wstring name, version;
    if (!ProgramNameAndVersion(*definition, name, version))
        return Fail(L"the definition names no program (NAME:) or version (VERSION:)");

    // Z_DEFAULT_COMPRESSION is -1. _wtoi yields 0 for text that is not a number, so "--level x"
    // means level 0.
    int level = Z_DEFAULT_COMPRESSION;
    if (!option(L"--level").empty()) {
        level = _wtoi(option(L"--level").c_str());
        if (level < 0 || level > 9) return Fail(L"--level takes 0 (store) to 9 (smallest)");
    }
    const std::wstring stubPath = option(L"--stub").empty() ? ProgramFolder() + L"\\KVXBootstrap.exe" : option(L"--stub");
    const auto stub = ReadWholeFile(stubPath);
    if (!stub) return Fail(L"cannot read the bootstrapper " + stubPath);
    // ImageEnd looks only at the first kPeHeadBytes of the stub. The stub must end exactly where
    // its image ends; any bytes appended after the image make the sizes differ.
    const auto imageEnd = bundle::ImageEnd(reinterpret_cast<const unsigned char*>(stub->data()),
                                           std::min(stub->size(), bundle::kPeHeadBytes));
    if (!imageEnd || *imageEnd != stub->size())
        return Fail(stubPath + L" is not a bare bootstrapper (already bundled or signed?)");
    std::wstring out = option(L"--out");
    // The default output goes to the package's parent folder. For example, folder "C:\pkgs\app"
    // with name "Editor" and version "2.1" gives "C:\pkgs\Editor-2.1-Setup.exe".
    if (out.empty()) out = folder.substr(0, folder.rfind(L'\\')) + L"\\" + name + L"-" + version + L"-Setup.exe";
    out = FullPath(out);

    std::vector<std::wstring> files;
    ListFiles(folder, L"", files);
    const std::wstring dataPath = out + L".data";
    // The file is opened without sharing and with delete-on-close, so the scratch data disappears
    // on every return path when the handle closes.
    base::FileHandle data(::CreateFileW(dataPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!data) return Fail(L"cannot create " + dataPath);
    std::string index;
    std::uint64_t unpacked = 0;
    unsigned count = 0;
    for (const std::wstring& relative : files) {
        const std::wstring path = folder + L"\\" + relative;
        // Full paths are compared case-insensitively, so an output placed inside the package
        // folder is not packed into itself.
        if (_wcsicmp(FullPath(path).c_str(), out.c_str()) == 0) continue;  // an earlier bundle in the folder
        // Any name that EntryPathFault rejects stops the whole run, and no bundle is written.
        if (const std::wstring why = bundle::EntryPathFault(relative); !why.empty())
            return Fail(L"unusable name " + path + L": it " + why);
        Packed packed;
        if (!PackFile(path, data.get(), level, packed)) return Fail(L"cannot pack " + path);
        // Each record is laid out as u16 character count, then each UTF-16 unit as a u16, one
        // storage byte, u64 size, u64 packed size and a 32-byte digest. For "a.txt" that is 2 + 10
        // + 1 + 8 + 8 + 32 = 61 bytes.
        bundle::PutU16(index, static_cast<std::uint16_t>(relative.size()));
        for (wchar_t c : relative) bundle::PutU16(index, static_cast<std::uint16_t>(c));
        index.push_back(static_cast<char>(packed.storage));
        bundle::PutU64(index, packed.size);
        bundle::PutU64(index, packed.packedSize);
        index.append(reinterpret_cast<const char*>(packed.digest.data()), packed.digest.size());
        unpacked += packed.size;
        ++count;
    }
    // After the last file, the write position equals the sum of all packed sizes.
    const std::uint64_t dataSize = Position(data.get());

    std::string header(bundle::kMagic, sizeof bundle::kMagic);
    bundle::PutU64(header, index.size());
    bundle::PutU64(header, dataSize);
    bundle::PutU64(header, unpacked);
    base::Sha256 hash;
    // The digest covers the first kDigestedHeaderBytes of the header, then the index, then all
    // data in the order it is written out.
    hash.Add(header.data(), bundle::kDigestedHeaderBytes);
    hash.Add(index.data(), index.size());
    std::vector<unsigned char> buffer(kChunk);
    LARGE_INTEGER zero{};
    // Rewinds the scratch file and hands each chunk to use. It serves twice: once to hash the data
    // and once to copy it into the output.
    const auto eachDataChunk = [&](auto&& use) {
        if (!::SetFilePointerEx(data.get(), zero, nullptr, FILE_BEGIN)) return false;
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(data.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
            if (got == 0) return true;
            if (!use(buffer.data(), got)) return false;
        }
    };
    if (!eachDataChunk([&hash](const unsigned char* p, DWORD n) { hash.Add(p, n); return true; }))
        return Fail(L"cannot read back " + dataPath);
    // The digest is appended only after hashing, so it is not part of its own input.
    const auto digest = hash.Finish();
    header.append(reinterpret_cast<const char*>(digest.data()), digest.size());

    // Written beside the target and renamed at the end: a failed run never
    // leaves a program that looks whole.
    const std::wstring partial = out + L".partial";
    {
        // The handle is scoped so that it is closed before MoveFileExW renames the file.
        base::FileHandle file(::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return Fail(L"cannot create " + partial);
        const bool ok = WriteAll(file.get(), stub->data(), stub->size()) &&
                        WriteAll(file.get(), header.data(), header.size()) &&
                        WriteAll(file.get(), index.data(), index.size()) &&
                        eachDataChunk([&file](const unsigned char* p, DWORD n) { return WriteAll(file.get(), p, n); });
        if (!ok) {
            // The handle is closed first so that DeleteFileW can remove the file.
            file.reset();
            ::DeleteFileW(partial.c_str());
            return Fail(L"cannot write " + partial);
        }
    }
    // MOVEFILE_REPLACE_EXISTING lets a rebuild overwrite an earlier bundle at the same path.
    if (!::MoveFileExW(partial.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(partial.c_str());
        return Fail(L"cannot write " + out);
    }
    // The total is computed from the four parts' sizes rather than read back from the written
    // file.
    const std::uint64_t total = stub->size() + header.size() + index.size() + dataSize;
    std::fwprintf(stdout, L"%ls: %u files, %llu bytes unpacked, %llu bytes (bootstrapper %u bytes)\n", out.c_str(),
                  count, static_cast<unsigned long long>(unpacked),
                  static_cast<unsigned long long>(total), static_cast<unsigned>(stub->size()));
    return 0;
}

}  // namespace package_tool
