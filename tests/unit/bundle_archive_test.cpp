// The bootstrapper's reading of a one-file package's archive.  The archive
// is untrusted input even when its whole digest matches (anyone can make a
// bundle): an index that names a path outside the unpacking folder, or
// sizes that do not add up, must be refused before anything is written.
#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "archive.h"
#include "base/sha256.h"
#include "bundle_format.h"
#include "decimal_text.h"

namespace {

// One archive entry for Bundle. wrongDigest flips one bit of that entry's own digest, while the
// archive's whole digest still matches.
struct File {
    std::wstring path;
    std::string bytes;
    bool wrongDigest = false;
};

// A stand-in program image: DOS and PE headers with one section whose raw
// data ends at 0x400, where the archive starts.
std::string FakeImage() {
    std::string image(0x400, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    // Offset 0x3C holds the PE header's offset, here 0x40. The 4-byte signature and the 20-byte
    // file header then put the section table at 0x40 + 24.
    image[0x3C] = 0x40;
    image.replace(0x40, 4, std::string("PE\0\0", 4));
    image[0x46] = 1;  // one section, no optional header
    const std::size_t section = 0x40 + 24;
    // SizeOfRawData and PointerToRawData sit at offsets 16 and 20 of the section header. Setting
    // the second byte of each to 2 makes both 0x200, so the raw data ends at 0x400.
    image[section + 17] = 0x02;  // raw size 0x200
    image[section + 21] = 0x02;  // raw data at 0x200
    return image;
}

// After the image come the magic, then the index size, data size and total unpacked size as 64-bit
// numbers, then a SHA-256 over header, index and data. Each index entry holds the path length and
// its UTF-16 units, the packing kind, the unpacked and packed sizes, and the entry's digest.
// Stored files repeat one size in both fields.
std::string Bundle(const std::vector<File>& files, std::uint64_t extraDataSize = 0) {
    std::string index, data;
    std::uint64_t unpacked = 0;
    for (const File& f : files) {
        bundle::PutU16(index, static_cast<std::uint16_t>(f.path.size()));
        for (wchar_t c : f.path) bundle::PutU16(index, static_cast<std::uint16_t>(c));
        index.push_back(static_cast<char>(bundle::kStored));
        bundle::PutU64(index, f.bytes.size());
        bundle::PutU64(index, f.bytes.size());
        auto digest = base::Sha256();
        digest.Add(f.bytes.data(), f.bytes.size());
        auto value = digest.Finish();
        if (f.wrongDigest) value[0] ^= 1;
        index.append(reinterpret_cast<const char*>(value.data()), value.size());
        data += f.bytes;
        unpacked += f.bytes.size();
    }
    // Extra bytes join the data before the whole digest is taken. A bundle whose sizes do not add
    // up therefore still passes the digest, and only the index check can refuse it.
    data.append(static_cast<std::size_t>(extraDataSize), 'z');
    std::string header(bundle::kMagic, sizeof bundle::kMagic);
    bundle::PutU64(header, index.size());
    bundle::PutU64(header, data.size());
    bundle::PutU64(header, unpacked);
    base::Sha256 whole;
    whole.Add(header.data(), header.size());
    whole.Add(index.data(), index.size());
    whole.Add(data.data(), data.size());
    const auto digest = whole.Finish();
    header.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    return FakeImage() + header + index + data;
}

class BundleArchive : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // One folder per process id keeps test runs that overlap in time apart.
        root_ = std::wstring(temp) + L"kvx-archive-test-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(root_.c_str(), nullptr);
        out_ = root_ + L"\\out";
        ::CreateDirectoryW(out_.c_str(), nullptr);
    }
    // Removes only the names these tests can create. A new test that writes other paths must add
    // them here, or the folders stay behind.
    void TearDown() override {
        ::DeleteFileW(bundlePath().c_str());
        ::DeleteFileW((root_ + L"\\evil.txt").c_str());
        ::DeleteFileW((out_ + L"\\Setup.exe").c_str());
        ::DeleteFileW((out_ + L"\\app\\a.txt").c_str());
        ::RemoveDirectoryW((out_ + L"\\app").c_str());
        ::RemoveDirectoryW(out_.c_str());
        ::RemoveDirectoryW(root_.c_str());
    }
    std::wstring bundlePath() const { return root_ + L"\\bundle.exe"; }
    // CREATE_ALWAYS replaces the previous bundle, so a loop can write one case after another to
    // the same path.
    void Write(const std::string& bytes) const {
        HANDLE file = ::CreateFileW(bundlePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    bool Exists(const std::wstring& path) const { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::wstring root_, out_;
};

TEST_F(BundleArchive, GoodArchiveUnpacksEveryFileIntoItsFolder) {
    Write(Bundle({{L"Setup.exe", "MZ setup"}, {L"app\\a.txt", "hello"}}));
    bundle::Archive archive;
    ASSERT_EQ(archive.Open(bundlePath(), nullptr), bundle::ArchiveState::Good);
    DWORD error = 1;
    std::wstring failed;
    // Unpacking recreates the index's folders under out_, as the check for app\a.txt shows.
    ASSERT_TRUE(archive.Unpack(out_, nullptr, error, failed));
    EXPECT_TRUE(Exists(out_ + L"\\Setup.exe"));
    EXPECT_TRUE(Exists(out_ + L"\\app\\a.txt"));
}

// The package tool reads a package's Setup.exe alone: the file that comes
// out is the one of that name, whatever the letter case asked for and
// however many files come before it.
TEST_F(BundleArchive, OneNamedFileUnpacksAloneAndAnUnknownNameIsRefused) {
    Write(Bundle({{L"app\\a.txt", "hello"}, {L"Setup.exe", "MZ setup"}, {L"app\\b.txt", "bye"}}));
    bundle::Archive archive;
    ASSERT_EQ(archive.Open(bundlePath(), nullptr), bundle::ArchiveState::Good);
    DWORD error = 1;
    // The name is matched without regard to case, and only that entry is written; the folder of
    // the first entry is never made.
    ASSERT_TRUE(archive.UnpackFile(L"SETUP.EXE", out_ + L"\\Setup.exe", error));
    HANDLE file = ::CreateFileW((out_ + L"\\Setup.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    char bytes[32] = {};
    DWORD got = 0;
    ::ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    ::CloseHandle(file);
    EXPECT_EQ(std::string(bytes, got), "MZ setup");
    EXPECT_FALSE(Exists(out_ + L"\\app"));
    // A name the index lacks fails with ERROR_FILE_NOT_FOUND, and no file appears at the target.
    EXPECT_FALSE(archive.UnpackFile(L"KVXset.dat", root_ + L"\\evil.txt", error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(Exists(root_ + L"\\evil.txt"));
}

// Each refusal names the entry and what is wrong with it: the digest
// matched, so the bundle was made this way and "download it again" would
// not help.
TEST_F(BundleArchive, IndexesThatWouldWriteElsewhereOrDoNotAddUpAreRefusedBeforeWritingAndSayWhy) {
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* fault;
    };
    // Entries are counted from 1 in the messages. Duplicates are compared without case
    // ("App\A.txt" against "app\a.TXT"), a file and folder of one name clash in either order, and
    // a control character is shown as "?" in the message.
    const Case cases[] = {
        {"parent folder", Bundle({{L"Setup.exe", "MZ"}, {L"..\\evil.txt", "x"}}),
         L"entry 2, \"..\\evil.txt\", climbs out of the unpacking folder with \"..\""},
        {"parent folder inside", Bundle({{L"Setup.exe", "MZ"}, {L"app\\..\\..\\evil.txt", "x"}}),
         L"entry 2, \"app\\..\\..\\evil.txt\", climbs out of the unpacking folder with \"..\""},
        {"absolute path", Bundle({{L"Setup.exe", "MZ"}, {L"C:\\evil.txt", "x"}}),
         L"entry 2, \"C:\\evil.txt\", names a drive (\"C:\")"},
        {"drive-relative path", Bundle({{L"d:evil.txt", "x"}, {L"Setup.exe", "MZ"}}),
         L"entry 1, \"d:evil.txt\", names a drive (\"d:\")"},
        {"rooted path", Bundle({{L"Setup.exe", "MZ"}, {L"\\evil.txt", "x"}}),
         L"entry 2, \"\\evil.txt\", is an absolute path (it starts with \"\\\")"},
        {"network path", Bundle({{L"Setup.exe", "MZ"}, {L"\\\\server\\share\\evil.txt", "x"}}),
         L"is an absolute path"},
        {"stream name", Bundle({{L"Setup.exe", "MZ"}, {L"app:evil", "x"}}), L"entry 2, \"app:evil\", names a stream"},
        {"forward slash", Bundle({{L"Setup.exe", "MZ"}, {L"../evil.txt", "x"}}),
         L"holds \"/\", which Windows reads as a folder separator"},
        {"current folder part", Bundle({{L"Setup.exe", "MZ"}, {L"app\\.\\a.txt", "x"}}), L"has a \".\" part"},
        {"empty part", Bundle({{L"Setup.exe", "MZ"}, {L"app\\\\a.txt", "x"}}), L"has an empty folder name"},
        {"trailing backslash", Bundle({{L"Setup.exe", "MZ"}, {L"app\\", "x"}}), L"ends with \"\\\""},
        {"control character", Bundle({{L"Setup.exe", "MZ"}, {L"a\x01.txt", "x"}}),
         L"entry 2, \"a?.txt\", holds a control character"},
        {"wildcard", Bundle({{L"Setup.exe", "MZ"}, {L"a*.txt", "x"}}), L"holds \"*\", which no file name may hold"},
        {"device", Bundle({{L"Setup.exe", "MZ"}, {L"app\\nul.txt", "x"}}), L"names the device \"nul.txt\""},
        {"serial port", Bundle({{L"Setup.exe", "MZ"}, {L"COM3", "x"}}), L"names the device \"COM3\""},
        {"trailing dot", Bundle({{L"Setup.exe", "MZ"}, {L"app.\\a.txt", "x"}}),
         L"has a part ending in a dot or a blank, which Windows drops (\"app.\")"},
        {"name too long", Bundle({{L"Setup.exe", "MZ"}, {std::wstring(1025, L'a'), "x"}}),
         L"is longer than 1024 characters"},
        {"same file twice", Bundle({{L"Setup.exe", "MZ"}, {L"App\\A.txt", "x"}, {L"app\\a.TXT", "y"}}),
         L"entry 3, \"app\\a.TXT\", names the same file as entry 2"},
        {"file over a folder", Bundle({{L"Setup.exe", "MZ"}, {L"app\\a.txt", "x"}, {L"APP", "y"}}),
         L"entry 3, \"APP\", is a file where entry 2 has a folder of that name"},
        {"folder over a file", Bundle({{L"Setup.exe", "MZ"}, {L"app", "y"}, {L"app\\a.txt", "x"}}),
         L"entry 3, \"app\\a.txt\", puts a file inside entry 2, \"app\", which is a file"},
        {"no Setup.exe", Bundle({{L"app\\a.txt", "x"}}), L"the file list has no Setup.exe"},
        {"data beyond the files", Bundle({{L"Setup.exe", "MZ"}}, 10),
         L"the files add up to 2 packed and 2 unpacked bytes, the archive holds 12 and 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.bytes);
        bundle::Archive archive;
        // Only Open is called, and it must report Damaged with a fault text naming the problem.
        // The check on evil.txt confirms nothing was written before the refusal.
        EXPECT_EQ(archive.Open(bundlePath(), nullptr), bundle::ArchiveState::Damaged);
        EXPECT_NE(archive.indexFault().find(c.fault), std::wstring::npos)
            << testing::PrintToString(archive.indexFault());
        EXPECT_FALSE(Exists(root_ + L"\\evil.txt"));
    }
}

// A changed byte is damage on the way, not a fault of the file list.
TEST_F(BundleArchive, ChangedBytesNameNoEntry) {
    // The last byte lies in the file data, which no index check reads, so only the whole digest
    // fails and indexFault stays empty.
    std::string bytes = Bundle({{L"Setup.exe", "MZ setup"}});
    bytes.back() ^= 0x01;
    Write(bytes);
    bundle::Archive archive;
    EXPECT_EQ(archive.Open(bundlePath(), nullptr), bundle::ArchiveState::Damaged);
    EXPECT_EQ(archive.indexFault(), L"");
}

TEST_F(BundleArchive, FileThatDiffersFromItsOwnDigestFailsTheUnpacking) {
    // The whole digest covers the index with the flipped entry digest in it, so Open succeeds. The
    // mismatch shows only when that file's bytes are checked during unpacking.
    Write(Bundle({{L"Setup.exe", "MZ setup"}, {L"app\\a.txt", "hello", true}}));
    bundle::Archive archive;
    ASSERT_EQ(archive.Open(bundlePath(), nullptr), bundle::ArchiveState::Good);
    DWORD error = 1;
    std::wstring failed;
    EXPECT_FALSE(archive.Unpack(out_, nullptr, error, failed));
    // An error of 0 means no system call failed; failed names the entry whose bytes differ.
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(failed, L"app\\a.txt");
}

TEST_F(BundleArchive, CutShortOrChangedFilesAreToldApart) {
    const std::string good = Bundle({{L"Setup.exe", std::string(5000, 's')}});
    // Cutting 700 bytes from the end leaves the header readable, so Open can tell exactly how much
    // is missing: 700.
    Write(good.substr(0, good.size() - 700));
    {
        bundle::Archive archive;
        EXPECT_EQ(archive.Open(bundlePath(), nullptr), bundle::ArchiveState::Truncated);
        EXPECT_EQ(archive.missingBytes(), 700u);
    }
    // Twenty bytes past the image end inside the header, and the file is still seen as a cut-short
    // archive.
    Write(good.substr(0, 0x400 + 20));
    {
        bundle::Archive archive;
        EXPECT_EQ(archive.Open(bundlePath(), nullptr), bundle::ArchiveState::Truncated);
    }
    // Ending exactly where the image's section data ends leaves no archive at all.
    Write(good.substr(0, 0x400));
    {
        bundle::Archive archive;
        EXPECT_EQ(archive.Open(bundlePath(), nullptr), bundle::ArchiveState::Missing);
    }
    std::string changed = good;
    // The byte 100 from the end lies among the 5000 data bytes. Flipping it keeps every size
    // intact, so the result is Damaged rather than Truncated.
    changed[changed.size() - 100] ^= 0x20;
    Write(changed);
    {
        bundle::Archive archive;
        EXPECT_EQ(archive.Open(bundlePath(), nullptr), bundle::ArchiveState::Damaged);
    }
    // A signature appended after the archive changes nothing.
    Write(good + std::string(2048, '\x30'));
    {
        bundle::Archive archive;
        EXPECT_EQ(archive.Open(bundlePath(), nullptr), bundle::ArchiveState::Good);
    }
}

// Sizes near 2^64 could add up to the header's only by wrapping round;
// the unpacking would then read far beyond the archive's data.
TEST(BundleArchiveIndex, SizesThatAddUpOnlyByWrappingRoundAreRefused) {
    // Builds one index entry by hand, marked as zlib-packed, so the packed and unpacked sizes may
    // differ freely.
    const auto entry = [](const std::wstring& path, std::uint64_t size, std::uint64_t packedSize) {
        std::string bytes;
        bundle::PutU16(bytes, static_cast<std::uint16_t>(path.size()));
        for (wchar_t c : path) bundle::PutU16(bytes, static_cast<std::uint16_t>(c));
        bytes.push_back(static_cast<char>(bundle::kZlib));
        bundle::PutU64(bytes, size);
        bundle::PutU64(bytes, packedSize);
        return bytes + std::string(bundle::kDigestSize, '\0');
    };
    const auto parse = [](const std::string& index, std::uint64_t dataSize, std::uint64_t unpackedSize) {
        std::wstring fault;
        return bundle::ParseArchiveIndex(reinterpret_cast<const unsigned char*>(index.data()), index.size(), dataSize,
                                         unpackedSize, fault);
    };
    // These sizes add up plainly: packed 3 + 2 = 5 and unpacked 7 + 1 = 8.
    EXPECT_TRUE(parse(entry(L"Setup.exe", 7, 3) + entry(L"b", 1, 2), 5, 8));
    // Packed 3 + (2^64 − 1) + 3 wraps round to 5 while unpacked 7 + 0 + 1 = 8, so only a check for
    // overflow refuses it.
    EXPECT_FALSE(parse(entry(L"Setup.exe", 7, 3) + entry(L"a", 0, ~0ull) + entry(L"b", 1, 3), 5, 8));
    // Here the unpacked sizes wrap: 7 + (2^64 − 1) + 2 comes to 8, while packed 3 + 0 + 2 = 5.
    EXPECT_FALSE(parse(entry(L"Setup.exe", 7, 3) + entry(L"a", ~0ull, 0) + entry(L"b", 2, 2), 5, 8));
}

TEST(BundleArchiveIndex, EntryCutShortOrOfUnknownPackingIsNamed) {
    // Entry 1 holds the length 9 and nine UTF-16 units, so its packing byte lands at offset 2 + 18
    // = 20, where 7 is written.
    std::string index;
    bundle::PutU16(index, 9);
    for (wchar_t c : std::wstring(L"Setup.exe")) bundle::PutU16(index, static_cast<std::uint16_t>(c));
    index.push_back(7);
    bundle::PutU64(index, 0);
    bundle::PutU64(index, 0);
    index.append(bundle::kDigestSize, '\0');
    const auto fault = [](const std::string& bytes) {
        std::wstring text;
        EXPECT_FALSE(bundle::ParseArchiveIndex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, 0,
                                               text));
        return text;
    };
    EXPECT_EQ(fault(index), L"entry 1, \"Setup.exe\", is packed in an unknown way (7)");
    // Writing kStored at offset 20 makes entry 1 whole and valid, so the next two faults concern
    // length alone.
    index[20] = static_cast<char>(bundle::kStored);
    // One extra byte starts entry 2 but cannot hold even its two-byte length.
    EXPECT_EQ(fault(index + "\x05"), L"the file list ends inside entry 2");
    // Dropping the last digest byte leaves entry 1 incomplete.
    EXPECT_EQ(fault(index.substr(0, index.size() - 1)), L"the file list ends inside entry 1");
}

// The numbers in the bootstrapper's messages, up to the largest size.
TEST(BundleMessages, NumbersAreWrittenInFull) {
    const struct {
        std::uint64_t n;
        const wchar_t* text;
    } cases[] = {{0, L"0"}, {7, L"7"}, {1000, L"1000"}, {4294967295u, L"4294967295"},
                 {~0ull, L"18446744073709551615"}};
    // The largest case, 2^64 − 1, needs all 20 digits.
    for (const auto& c : cases) EXPECT_EQ(bundle::DecimalText(c.n), c.text);
}

}  // namespace
