// Disclaimer: the information or licence text shown before a patch is
// applied; returning means the user agreed.
#include <windows.h>
#include <shellapi.h>

#include "base/exit_codes.h"
#include "base/notices.h"
#include "fileio/text_files.h"
#include "controls/form.h"
#include "ui/dialogs.h"
#include "ui/form_support.h"

namespace ui {

namespace {

// These IDs count up from 100 in this order.
enum : int { kTitle = 100, kLabel, kText, kAgree, kDisagree, kCancel, kInstall };

class Disclaimer final : public controls::Form {
public:
    explicit Disclaimer(ui::WindowedRun& s) : Form(s.events, s.Instance), s_(s), fonts_(s, *this) {}

    void Load(const std::wstring& text, bool useFile) {
        using definition::LangString;
        // When TextType is not zero the caption uses the information title, otherwise the licence
        // title; the program name is filled into either one.
        const std::wstring caption = s_.FillLangText(
            s_.items.TextType != 0 ? LangString::InformationTitle : LangString::LicenseAgreementTitle, s_.ProgramName, L"");
        controls::FormOptions options;
        options.kind = controls::FormKind::Window;
        options.caption = caption;
        options.outerWidthTwips = 8670;
        options.outerHeightTwips = 5265;
        options.owner = ActiveFormWindow();
        options.icon = ProgramIcon(s_);
        CreateForm(options);
        SetCaption(hwnd(), caption);
        AddLabel(kTitle, {0, 120, 8535, 855}, SS_CENTER);
        AddLabel(kLabel, {240, 960, 8175, 2175});
        AddTextBox(kText, {240, 960, 8052, 2052}, true, true, true);
        AddOption(kAgree, {3240, 3120, 5415, 735}, true);
        AddOption(kDisagree, {3240, 3720, 4935, 375}, false);
        AddButton(kInstall, {3240, 4320, 4935, 615});
        AddButton(kCancel, {360, 4320, 1815, 615});
        SetColours(kTitle, 12582912, controls::kDefaultColour);
        SetCaption(Control(kTitle), caption);
        SetCaption(Control(kAgree), s_.LangText(LangString::AgreeToText));
        SetCaption(Control(kDisagree), s_.LangText(LangString::DoNotAgree));
        SetCaption(Control(kCancel), s_.LangText(LangString::Cancel));
        SetCaption(Control(kInstall), s_.LangText(LangString::StartInstall));
        GiveAccessKeys({{kInstall, L'S'}, {kCancel, L'C'}, {kAgree, L'A'}, {kDisagree, L'D'}});
        const bool mode0 = s_.language.FontMode() == 0;
        fonts_.Apply(Control(kTitle), 16, true, true);
        fonts_.Apply(Control(kLabel), 12);
        fonts_.Apply(Control(kText), mode0 ? 10 : 12);
        fonts_.Apply(Control(kAgree), mode0 ? 10 : 12, true);
        fonts_.Apply(Control(kDisagree), mode0 ? 10 : 12, true);
        fonts_.Apply(Control(kCancel), 12, true);
        fonts_.Apply(Control(kInstall), 12, true);
        // Disagree starts checked and Install starts disabled, so the user must choose Agree
        // before Install can be pressed.
        Enable(kInstall, false);
        SetChecked(kDisagree, true);
        const int type = s_.items.DisclaimerType;
        // Text read from a file goes into the scrolling box when DisclaimerType is not zero or the
        // text has 526 or more characters. Inline text longer than 525 characters goes into the
        // box when the type is not zero; shorter inline text goes there only when the type is 1.
        // For example, 300 characters with type 2 use the box when read from a file, but the label
        // when inline.
        const bool inBox = useFile ? (type != 0 || text.size() >= 526)
                                   : (text.size() > 525 ? type != 0 : type == 1);
        SetCaption(Control(inBox ? kText : kLabel), text);
        if (!inBox) WrapLabel(kLabel);
        Show(kText, inBox);
        Show(kLabel, !inBox);
        CentreOnScreen();
    }

private:
    // Only button clicks matter; Install merely hides the form and sets no exit code.
    void OnCommand(int id, int notification) override {
        if (notification != BN_CLICKED) return;
        if (id == kAgree) Enable(kInstall, true);
        else if (id == kDisagree) Enable(kInstall, false);
        else if (id == kInstall) Hide();
        else if (id == kCancel) {
            // Cancel always records the cancelled exit code before ending through the notices.
            s_.ExitCode = base::kExitCancelled;
            s_.notices.End(s_.ExitCode);
        }
    }
    void OnCloseRequest() override {
        // An exit code already set to something other than success is kept.
        if (s_.ExitCode == base::kExitSuccess) s_.ExitCode = base::kExitCancelled;
        s_.notices.End(s_.ExitCode);
    }
    // Esc, easily pressed by chance while reading, asks before it ends the run.
    void OnEscape() override {
        if (ConfirmCancel(s_)) OnCloseRequest();
    }

    ui::WindowedRun& s_;
    LanguageFonts fonts_;
};

}  // namespace

// Each line, the last included, gets CR LF appended. After a failure the slot is closed, but
// `text` keeps the lines read before it.
bool ReadUnicodeTextLines(ui::WindowedRun& s, const std::wstring& path, std::wstring& text) {
    const int slot = s.files.FreeSlot();
    try {
        s.files.OpenForInput(path, slot, fileio::kCodePageAuto);
        while (auto line = s.files.ReadLine(slot, fileio::kCodePageAuto, false)) text += *line + L"\r\n";
        s.files.Close(slot);
        return true;
    } catch (const base::RuntimeError&) {
        s.files.Close(slot);
        return false;
    }
}

void OpenWebPage(const std::wstring& address, const std::wstring& workingFolder) {
    ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, workingFolder.c_str(), SW_SHOWNORMAL);
}

void ShowDisclaimer(ui::WindowedRun& s, bool useFile, const std::wstring& file) {
    std::wstring text = s.items.DisclaimerText;
    if (useFile) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        // The definition's inline text is dropped first, because reading appends to `text`.
        text.clear();
        if (!ReadUnicodeTextLines(s, file, text)) {
            // A file that cannot be read goes to base::Stop with kExitInformationUnreadable
            // instead of showing an empty disclaimer.
            base::Stop(s.notices,
                       L"The file: " + file +
                           L" that contains information about the program cannot be accessed or is having "
                           L"trouble being read correctly.  You cannot install this program.",
                       L"The information file cannot be read.", base::kExitInformationUnreadable);
        }
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
    Disclaimer dialog(s);
    dialog.Load(text, useFile);
    dialog.ShowModal(ActiveFormWindow());
}

}  // namespace ui
