// The installation log as a package author meets it: the diagnostic run
// writes it in the definition's encoding and opens it in Notepad.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture/gui.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

// Converts in two calls: the first, with a null buffer, returns the byte count and the second
// fills the string. The length is passed explicitly, so no terminator is counted, and an empty
// text gives n = 0 and an empty string.
std::string Utf8(const std::wstring& text) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                  nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

// The reverse of Utf8, with the same size-then-fill pattern; it is used on the log bytes once
// their mark has been skipped.
std::wstring FromUtf8(const std::string& bytes) {
    int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

// Splits on CR LF only and drops the separators. For example, "a\r\nb\r\n" gives {"a", "b"} and
// leaves start at 6, the text's size. Any text after the last CR LF is not returned; it fails the
// expectation instead, so the log must end with a line break.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find(L"\r\n", start)) != std::wstring::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

// The smallest definition a diagnostic run needs. Its VERSION:3.1 is what the log's first line is
// checked against.
std::wstring DiagDefinition(const std::wstring& name) {
    return L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\nVERSION:3.1\r\n</PROGRAMINFO>\r\n"
           L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n";
}

// label becomes the suffix of each parameterised test's name through the generator at the
// instantiation. utf16 decides how the definition is written and how the log is read back.
struct EncodingCase {
    const char* label;
    bool utf16;
};

class DiagnosticLog : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(DiagnosticLog, WrittenInTheDefinitionsEncodingAndShown) {
    const bool utf16 = GetParam().utf16;
    // A name outside ASCII shows that the text survives the encoding.
    const std::wstring name = utf16 ? L"Diag Probe \x00DC\x0034\x0032" : L"Diag Probe \x00DC\x0038";
    // The log file is named after the program name with its spaces taken out, as the other tests
    // show ("Diag Show" gives Install Log-DiagShow.txt), so id is name without its space.
    const std::wstring id = utf16 ? L"DiagProbe\x00DC\x0034\x0032" : L"DiagProbe\x00DC\x0038";
    Package pkg(utf16 ? L"diag16" : L"diag8");
    pkg.writeFile(L"bp-kvxsetflag.dat", "");
    if (utf16) {
        const std::wstring text = DiagDefinition(name);
        // Writes the UTF-16LE byte-order mark and then the raw bytes of the wchar_t array, two per
        // character on Windows. The file is therefore text.size() * 2 + 2 bytes long.
        pkg.writeFile(L"KVXset.dat", "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()),
                                                               text.size() * sizeof(wchar_t)));
    } else {
        // UTF-8 with its byte-order mark; the log must come back in this same form.
        pkg.writeFile(L"KVXset.dat", "\xEF\xBB\xBF" + Utf8(DiagDefinition(name)));
    }

    // /DIAG on its own makes a diagnostic run, which ends by itself after opening the log in
    // Notepad.
    auto r = pkg.run(L"/DIAG");
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogTexts.empty());
    const std::wstring logName = L"Install Log-" + id + L".txt";
    EXPECT_TRUE(e2e::NotepadShowedAndClosed(logName)) << "Notepad shows the log";

    // The log is expected beside the definition, in the package folder.
    const std::string bytes = e2e::ReadFileBytes(pkg.path(logName));
    std::wstring text;
    if (utf16) {
        ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        // Skips the two mark bytes and reads the rest as UTF-16 units. An odd final byte would be
        // dropped by the division.
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    } else {
        ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
        text = FromUtf8(bytes.substr(3));
    }
    const auto lines = SplitLines(text);
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0], L"INSTALLATION LOG FILE FOR " + name + L" 3.1");
    EXPECT_EQ(lines[1], L"***DIAGNOSTIC MODE***");
    std::size_t previous = 0;
    // Each section title must be present and must come after the one before it. previous starts at
    // 0 and lines[0] is the header, so the first title can never sit at index 0. std::find takes a
    // title's first occurrence.
    for (const wchar_t* title : {L"**PRELIMINARY INFO**", L"**WINDOWS INFO**", L"**USER INFO**",
                                 L"**HARDWARE INFO**", L"*DLL INFORMATION*"}) {
        auto at = std::find(lines.begin(), lines.end(), title);
        ASSERT_NE(at, lines.end()) << "missing " << title;
        const std::size_t index = static_cast<std::size_t>(at - lines.begin());
        EXPECT_GT(index, previous) << title << " out of order";
        previous = index;
    }
    // A diagnostic run reports on the system but installs nothing, so this section must be absent.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"**PROGRAM INSTALLATION**"), 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"Installation Source: " + pkg.folder()), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"UI Language: ENGLISH"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"psapi.dll in Source Folder: False/0"), lines.end());
    const auto account = std::find_if(lines.begin(), lines.end(), [](const std::wstring& line) {
        return line.starts_with(L"Running under account: ");
    });
    ASSERT_NE(account, lines.end());
    EXPECT_TRUE(account->ends_with(L" (Admin)")) << "the test prefix runs as an administrator";
    // The literal is the account line with an empty name between its two spaces, so any longer
    // line proves that a name was written.
    EXPECT_GT(account->size(), std::wstring(L"Running under account:  (Admin)").size()) << "named";
    EXPECT_EQ(lines.back(), L"END DIAGNOSTIC MODE LOG FILE");
}

// Runs the test once per encoding, named .../Utf16Le and .../Utf8WithMark after each case's label.
INSTANTIATE_TEST_SUITE_P(Encodings, DiagnosticLog,
                         ::testing::Values(EncodingCase{"Utf16Le", true}, EncodingCase{"Utf8WithMark", false}),
                         [](const ::testing::TestParamInfo<EncodingCase>& p) { return p.param.label; });

TEST(DiagnosticLog, DiagWithAnotherSwitchIsNoDiagnosticRun) {
    Package pkg(L"diagshowlog");
    pkg.writeDefinition(DiagDefinition(L"Diag Show"));
    // Not a diagnostic run: the wizard comes up and waits; no diagnostic log
    // has been written by then.
    auto r = pkg.run(L"/DIAG /SHOWLOG", std::chrono::seconds(6));
    // Six seconds bound the run. Either a wizard that is still waiting (a timeout) or a clean exit
    // is accepted.
    EXPECT_TRUE(r.timedOut || r.exitCode == 0u);
    EXPECT_FALSE(e2e::PathExists(pkg.path(L"Install Log-DiagShow.txt")));
    EXPECT_FALSE(e2e::PathExists(pkg.tempFolder() + L"\\Install Log-DiagShow.txt"));
}

TEST(DiagnosticLog, APackageUnpackedInTheTemporaryFolderLogsThere) {
    Package pkg(L"diagtemp");
    const std::wstring unpacked = pkg.tempFolder() + L"\\unpacked";
    // Unlike the parameterised test, this definition is written as UTF-8 with no byte-order mark.
    pkg.writeFile(L"~temp\\unpacked\\bp-kvxsetflag.dat", "");
    pkg.writeFile(L"~temp\\unpacked\\KVXset.dat", Utf8(DiagDefinition(L"Diag Temp")));
    ASSERT_TRUE(::CopyFileW(pkg.path(L"Setup.exe").c_str(), (unpacked + L"\\Setup.exe").c_str(), FALSE));
    // Setup.exe is started from inside the temporary folder with the switch in lower case. The log
    // must land in the temporary folder itself, not in the unpacked one.
    auto r = pkg.runProgram(unpacked + L"\\Setup.exe", L"/diag", unpacked);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(e2e::NotepadShowedAndClosed(L"Install Log-DiagTemp.txt"));
    EXPECT_TRUE(e2e::PathExists(pkg.tempFolder() + L"\\Install Log-DiagTemp.txt"));
    EXPECT_FALSE(e2e::PathExists(unpacked + L"\\Install Log-DiagTemp.txt"));
}

}  // namespace
