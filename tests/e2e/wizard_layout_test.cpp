// The wizard's layout in every language and at larger screen settings (125,
// 150 and 200 per cent), in the picture-button and the text-button looks, with
// a product name of 60 characters: on each screen every visible label,
// button and check box has the room its text needs, measured with its own
// font, no two controls cover each other, and every button and box has an
// access key of its own on its screen.  Each screen is also saved as
// a picture (layout-<language>-<dpi>-<screen>) for a look by eye.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture/gui.h"
#include "fixture/package.h"

namespace {

using e2e::Package;
using e2e::RunningSetup;

constexpr wchar_t kProduct[] = L"Northwind Archive Scanner and Document Vault for Workgroups";  // 60 characters

std::wstring TestProgramFolder() {
    wchar_t self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    return path.substr(0, path.rfind(L'\\'));
}

// The screen setting Windows keeps per user; a program reads it when it
// starts.  The old value comes back when the case ends.
class ScreenDpi {
public:
    explicit ScreenDpi(DWORD dpi) {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                          &key_, nullptr);
        DWORD size = sizeof old_;
        had_ = ::RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) ==
               ERROR_SUCCESS;
        ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~ScreenDpi() {
        if (had_) ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
        else ::RegDeleteValueW(key_, L"LogPixels");
        ::RegCloseKey(key_);
    }
    ScreenDpi(const ScreenDpi&) = delete;
    ScreenDpi& operator=(const ScreenDpi&) = delete;

private:
    HKEY key_ = nullptr;
    DWORD old_ = 96;
    bool had_ = false;
};

// Wine has none of the Chinese and Korean system fonts the languages ask
// for, and without its font a language gives way to English.  Their names
// are offered as other names of a font that has those scripts (WenQuanYi
// Micro Hei, when the machine has it) while the test runs.
class ChineseAndKoreanFonts {
public:
    ChineseAndKoreanFonts() {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements", 0, nullptr, 0, KEY_WRITE,
                          nullptr, &key_, nullptr);
        const wchar_t font[] = L"WenQuanYi Micro Hei";
        for (const wchar_t* name : kNames)
            ::RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(font), sizeof font);
    }
    ~ChineseAndKoreanFonts() {
        for (const wchar_t* name : kNames) ::RegDeleteValueW(key_, name);
        ::RegCloseKey(key_);
    }
    ChineseAndKoreanFonts(const ChineseAndKoreanFonts&) = delete;
    ChineseAndKoreanFonts& operator=(const ChineseAndKoreanFonts&) = delete;

private:
    static constexpr const wchar_t* kNames[] = {L"\u5b8b\u4f53", L"\u65b0\u7d30\u660e\u9ad4", L"\uad74\ub9bc"};
    HKEY key_ = nullptr;
};

struct Box {
    int id = 0;
    std::wstring kind, text;
    RECT rect{};
    int roomW = 0, roomH = 0, needW = 0, needH = 0;
    int leading = 0;  // of its font; 0 for a control without text
};

// The layout probe, loaded into the running wizard: a font is the process's
// own, so only code inside it can measure with the controls' fonts.
class LayoutProbe {
public:
    explicit LayoutProbe(DWORD processId) : processId_(processId) {
        process_ = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
        const std::wstring dll = TestProgramFolder() + L"\\layout_probe.dll";
        HMODULE local = ::LoadLibraryW(dll.c_str());
        if (!process_ || !local) return;
        const auto offset = reinterpret_cast<const char*>(::GetProcAddress(local, "MeasureLayout")) -
                            reinterpret_cast<const char*>(local);
        const std::size_t bytes = (dll.size() + 1) * sizeof(wchar_t);
        void* remotePath = ::VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
        ::WriteProcessMemory(process_, remotePath, dll.c_str(), bytes, nullptr);
        const auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
        const DWORD remoteBase = RunRemote(loadLibrary, remotePath);
        if (remoteBase != 0)
            measure_ = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(remoteBase + offset));
    }
    ~LayoutProbe() {
        if (process_) ::CloseHandle(process_);
    }
    LayoutProbe(const LayoutProbe&) = delete;
    LayoutProbe& operator=(const LayoutProbe&) = delete;

    // Every visible control of the form; the first box is the client area.
    std::vector<Box> Measure(HWND form) {
        std::vector<Box> boxes;
        if (!measure_) return boxes;
        const std::wstring name = L"wizard-layout-" + std::to_wstring(processId_);
        HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1u << 20, name.c_str());
        if (RunRemote(measure_, form) == 0) {
            const auto* text = static_cast<const wchar_t*>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
            std::wistringstream lines{std::wstring(text ? text : L"")};
            if (text) ::UnmapViewOfFile(text);
            for (std::wstring line; std::getline(lines, line);) boxes.push_back(Parse(line));
        }
        ::CloseHandle(mapping);
        return boxes;
    }

private:
    DWORD RunRemote(LPTHREAD_START_ROUTINE start, void* argument) {
        HANDLE thread = ::CreateRemoteThread(process_, nullptr, 0, start, argument, 0, nullptr);
        if (!thread) return 0xFFFFFFFF;
        DWORD code = 0xFFFFFFFF;
        if (::WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0) ::GetExitCodeThread(thread, &code);
        ::CloseHandle(thread);
        return code;
    }

    static Box Parse(const std::wstring& line) {
        std::vector<std::wstring> fields;
        std::wistringstream in(line);
        for (std::wstring field; std::getline(in, field, L'\t');) fields.push_back(field);
        fields.resize(7);
        Box box;
        box.id = _wtoi(fields[0].c_str());
        box.kind = fields[1];
        swscanf(fields[2].c_str(), L"%ld,%ld,%ld,%ld", &box.rect.left, &box.rect.top, &box.rect.right, &box.rect.bottom);
        swscanf(fields[3].c_str(), L"%d,%d", &box.roomW, &box.roomH);
        swscanf(fields[4].c_str(), L"%d,%d", &box.needW, &box.needH);
        box.leading = _wtoi(fields[5].c_str());
        box.text = fields[6];
        return box;
    }

    DWORD processId_;
    HANDLE process_ = nullptr;
    LPTHREAD_START_ROUTINE measure_ = nullptr;
};

std::wstring Describe(const Box& box) {
    return box.kind + L" " + std::to_wstring(box.id) + L" \"" + box.text + L"\"";
}

std::string Narrow(const std::wstring& text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

// Every text has its room, every control lies inside the window and none
// covers another.
void ExpectFits(const std::vector<Box>& boxes, const std::wstring& where) {
    ASSERT_GT(boxes.size(), 1u) << Narrow(where) << ": the probe measured nothing";
    const RECT client = boxes[0].rect;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        EXPECT_LE(box.needW, box.roomW) << Narrow(where + L": too narrow: " + Describe(box));
        EXPECT_LE(box.needH, box.roomH) << Narrow(where + L": too low: " + Describe(box));
        RECT inside{};
        ::IntersectRect(&inside, &box.rect, &client);
        EXPECT_TRUE(::EqualRect(&inside, &box.rect)) << Narrow(where + L": beyond the window: " + Describe(box));
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            RECT common{};
            EXPECT_FALSE(::IntersectRect(&common, &box.rect, &boxes[j].rect))
                << Narrow(where + L": " + Describe(box) + L" covers " + Describe(boxes[j]));
        }
    }
}

// Texts one above the other (side by side in part) leave at least their
// fonts' internal leading between them, so that no descender of the upper
// line touches the lower text or its box.
void ExpectAir(const std::vector<Box>& boxes, const std::wstring& where) {
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        for (std::size_t j = 1; j < boxes.size(); ++j) {
            const Box &upper = boxes[i], &lower = boxes[j];
            if (i == j || (upper.text.empty() && lower.text.empty())) continue;
            const bool sideBySide = upper.rect.left < lower.rect.right && lower.rect.left < upper.rect.right;
            if (!sideBySide || upper.rect.bottom > lower.rect.top || upper.rect.top >= lower.rect.top) continue;
            const int air = lower.rect.top - upper.rect.bottom;
            const int needed = std::max(upper.leading, lower.leading);
            EXPECT_GE(air, needed) << Narrow(where + L": " + std::to_wstring(air) + L" px between " + Describe(upper) +
                                             L" and " + Describe(lower) + L", its font needs " +
                                             std::to_wstring(needed));
        }
    }
}

// The letter after the single "&" of a caption, upper case; 0 without one.
wchar_t AccessKeyOf(const std::wstring& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] != L'&') return static_cast<wchar_t>(std::towupper(text[i + 1]));
        ++i;
    }
    return 0;
}

// Every button, box and option of the screen has an access key, and no two
// have the same one.
void ExpectAccessKeys(const std::vector<Box>& boxes, const std::wstring& where) {
    std::map<wchar_t, std::wstring> taken;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        if (_wcsicmp(box.kind.c_str(), L"Button") != 0 || box.text.empty()) continue;
        const wchar_t key = AccessKeyOf(box.text);
        EXPECT_NE(key, 0) << Narrow(where + L": no access key: " + Describe(box));
        if (key == 0) continue;
        const auto [other, fresh] = taken.emplace(key, box.text);
        EXPECT_TRUE(fresh) << Narrow(where + L": the same key as \"" + other->second + L"\": " + Describe(box));
    }
}

// The button Enter presses on the current screen.
HWND DefaultButton(HWND wizard) {
    const auto id = ::SendMessageW(wizard, DM_GETDEFID, 0, 0);
    return HIWORD(id) == DC_HASDEFID ? ::GetDlgItem(wizard, LOWORD(id)) : nullptr;
}

// The first of a group of option buttons (the licence's "I agree").
HWND FirstOption(HWND wizard) {
    for (HWND child = ::GetWindow(wizard, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE));
        if (::IsWindowVisible(child) && (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON && (style & WS_GROUP)) return child;
    }
    return nullptr;
}

// Whether the screen shows a check box (the finish screen's offers).
bool ShowsCheckBox(HWND wizard) {
    for (HWND child = ::GetWindow(wizard, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE));
        if (::IsWindowVisible(child) && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX) return true;
    }
    return false;
}

struct LayoutCase {
    const wchar_t* language;
    int dpi;
    const wchar_t* look = L"WIZARD";  // the picture buttons; WIZARD3 has text buttons
};

std::vector<LayoutCase> LayoutCases() {
    std::vector<LayoutCase> cases;
    for (const wchar_t* language : {L"ENGLISH", L"CHINESE (SIMPLIFIED)", L"CHINESE (TRADITIONAL)", L"DUTCH", L"FRENCH",
                                    L"GERMAN", L"ITALIAN", L"JAPANESE", L"KOREAN", L"PORTUGUESE", L"RUSSIAN",
                                    L"SPANISH"})
        cases.push_back({language, 96});
    for (int dpi : {120, 144, 192})
        for (const wchar_t* language : {L"ENGLISH", L"GERMAN", L"JAPANESE"}) cases.push_back({language, dpi});
    for (const wchar_t* language : {L"ENGLISH", L"RUSSIAN", L"CHINESE (TRADITIONAL)"})
        cases.push_back({language, 96, L"WIZARD3"});
    cases.push_back({L"GERMAN", 144, L"WIZARD3"});
    return cases;
}

// "CHINESE_SIMPLIFIED_-96": the case's name in pictures and in the test's own.
std::wstring Tag(const LayoutCase& c) {
    std::wstring tag = c.language;
    for (wchar_t& ch : tag)
        if (ch == L' ' || ch == L'(' || ch == L')') ch = L'_';
    return tag + L"-" + std::to_wstring(c.dpi) + (std::wstring(c.look) == L"WIZARD" ? L"" : L"-" + std::wstring(c.look));
}

// One language and screen setting a case: each walks the whole wizard, so
// the cases run side by side in the suite's lanes, each within its own time.
class EveryScreen : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(EveryScreen, FitsItsTextInThisLanguageAndScreenSetting) {
    const LayoutCase& c = GetParam();
    const std::wstring tag = Tag(c);
    const ChineseAndKoreanFonts fonts;
    Package pkg(L"layout-" + tag);
    const std::wstring held = pkg.path(L"wait_probe.exe"), started = pkg.path(L"started.txt"),
                       release = pkg.path(L"release.txt");
    ASSERT_TRUE(::CopyFileW((TestProgramFolder() + L"\\wait_probe.exe").c_str(), held.c_str(), FALSE));
    pkg.writeFile(L"app.exe", "MZ");
    pkg.writeFile(L"readme.txt", "read me");
    pkg.writeDefinition(std::wstring(L"<PROGRAMINFO>\r\nNAME:") + kProduct +
                            L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<GUI>\r\nGUITYPE:" + c.look + L"\r\nDESKTOPCHECKVISIBLE:1\r\n"
                            L"</GUI>\r\n<DISCLAIMER>\r\nLicence\r\n\r\nUse it anywhere.\r\n</DISCLAIMER>\r\n"
                            L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
                            L"\\readme.txt<TO><PROGRAMFOLDER>\\readme.txt\r\n</INSTALL>\r\n"
                            L"<LINKS>\r\n<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPUSER<NAME>Layout Probe\r\n</LINKS>\r\n"
                            L"<MISCELLANEOUS>\r\nFILETYPEASSOCIATE:.lpx<WITH><PROGRAMFOLDER>\\app.exe\r\n"
                            L"OPENPROGRAM:<PROGRAMFOLDER>\\app.exe\r\nOPENREADME:<PROGRAMFOLDER>\\readme.txt\r\n"
                            L"</MISCELLANEOUS>\r\n<RUNPROGRAMS>\r\n" +
                            held + L" \"" + started + L"\" \"" + release + L"\"\r\n</RUNPROGRAMS>\r\n",
                        true);
    ScreenDpi dpi(static_cast<DWORD>(c.dpi));
    RunningSetup setup(pkg.path(L"Setup.exe"),
                       L"\"/LANGFORCE:" + std::wstring(c.language) + L"\" /D=\"" + pkg.path(L"installed") + L"\"",
                       pkg.folder(), pkg.tempFolder());
    HWND wizard = setup.waitForWindow(L"Northwind");
    ASSERT_NE(wizard, nullptr);
    LayoutProbe probe(setup.processId());
    const auto look = [&](const wchar_t* screen) {
        e2e::Settle();
        e2e::Screenshot(L"layout-" + tag + L"-" + screen);
        const std::vector<Box> boxes = probe.Measure(wizard);
        ExpectFits(boxes, tag + L" " + screen);
        ExpectAccessKeys(boxes, tag + L" " + screen);
        ExpectAir(boxes, tag + L" " + screen);
    };
    look(L"1-folder");
    e2e::Click(DefaultButton(wizard));
    e2e::Settle();
    e2e::Click(FirstOption(wizard));
    look(L"2-licence");
    e2e::Click(DefaultButton(wizard));
    look(L"3-settings");
    e2e::Click(DefaultButton(wizard));
    for (int i = 0; i < 300 && !e2e::PathExists(started); ++i) ::Sleep(100);
    look(L"4-installing");
    pkg.writeFile(L"release.txt", "");
    for (int i = 0; i < 300 && e2e::PathExists(started); ++i) ::Sleep(100);
    for (int i = 0; i < 300 && !ShowsCheckBox(wizard); ++i) ::Sleep(100);
    look(L"5-finish");
    e2e::CloseWindow(wizard);
    setup.waitForExit();
}

INSTANTIATE_TEST_SUITE_P(WizardLayout, EveryScreen, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) {
                             std::string name;
                             for (wchar_t ch : Tag(param.param))
                                 if ((ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9')) name += static_cast<char>(ch);
                             return name;
                         });

}  // namespace
