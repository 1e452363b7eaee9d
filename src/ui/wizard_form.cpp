// Building the wizard: its controls, captions, fonts, geometry and pictures.
#include "ui/wizard_form.h"

#include <objbase.h>
#include <algorithm>
#include <cstdlib>
#include <commctrl.h>

#include "base/text.h"
#include "controls/animation_player.h"
#include "controls/control_font_dc.h"
#include "controls/picture.h"
#include "engine/driver_phases.h"
#include "engine/install_start.h"
#include "ui/wizard_layout.h"

namespace ui {

using namespace wizard_ids;
using definition::LangString;
using controls::TwipsRect;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kPathBack = 16311512;
constexpr COLORREF kHoverFace = RGB(229, 241, 251);
// Right of a picture button's caption: the focus rectangle (4 pixels in)
// and a pixel of air, so the dotted line never runs through a letter.
constexpr int kCaptionRightPad = 6;

// The client areas as designed: the compact layout, and the large one.
constexpr int kCompactWidth = 8295, kCompactHeight = 5385;
constexpr int kLargeWidth = 9750, kLargeHeight = 6330;

}  // namespace

// The fonts helper is bound to the run and to this form; no controls exist until Load creates
// them.
Wizard::Wizard(ui::WindowedRun& s) : Form(s.events, s.Instance), s_(s), fonts_(s, *this) {}

// The run's frontEnd is cleared only if it still points at this wizard, so the run keeps no
// pointer to a destroyed form. Release is skipped when taskbar_ is null, which is what a failed
// creation leaves.
Wizard::~Wizard() {
    if (s_.frontEnd == this) s_.frontEnd = nullptr;
    ResetProgBar(true);
    if (taskbar_) static_cast<IUnknown*>(taskbar_)->Release();
}

void Wizard::Load() {
    // Taskbar progress (Windows 7 and later; the interface is resolved at
    // run time through COM, so older systems simply have none).
    if (s_.os.OsMajor > 6 || (s_.os.OsMajor == 6 && s_.os.OsMinor >= 1)) {
        static const CLSID kTaskbarList = {0x56FDF344, 0xFD6D, 0x11d0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
        static const IID kTaskbarList3 = {0xea1afb91, 0x9e28, 0x4b86, {0x90, 0xe9, 0x9e, 0x9f, 0x8a, 0x5e, 0xef, 0xaf}};
        ::CoInitialize(nullptr);
        // A failed creation sets taskbar_ to null. That is how the destructor knows there is
        // nothing to release.
        if (FAILED(::CoCreateInstance(kTaskbarList, nullptr, CLSCTX_INPROC_SERVER, kTaskbarList3, &taskbar_)))
            taskbar_ = nullptr;
    }
    // The screen in the pixels of the standard 96 dots per inch: at a larger
    // setting the same twips take more pixels, so a 1280-pixel screen at
    // 200 % has room for the compact layout only.
    int dpiX = 96, dpiY = 96;
    controls::ScreenDpi(dpiX, dpiY);
    // Example: a 2560-pixel-wide screen at 192 dpi gives MulDiv(2560, 96, 192) = 1280 standard
    // pixels.
    const int width = ::MulDiv(::GetSystemMetrics(SM_CXSCREEN), 96, dpiX);
    const int height = ::MulDiv(::GetSystemMetrics(SM_CYSCREEN), 96, dpiY);
    // The screen size and the visible shortcut boxes decide the scale, whether the option captions
    // are bold, and whether the Programs box is dropped. Hiding that box is written back to the
    // run's choices, so SetCheckBoxes and any later use see it hidden.
    const ScaleDecision decision = SettleLayoutScale({s_.HiResolutionScale, s_.os.OsMajor, width, height,
                                                      !s_.items.LinkScope.empty(), s_.ProgramsCheckVisible,
                                                      s_.StartMenuCheckVisible, s_.DesktopCheckVisible});
    scale_ = decision.scale;
    boldOptions_ = decision.boldOptions;
    if (decision.hideProgramsBox) s_.choices.programs.shown = false;
    uiLangChange_ = UiLangChange(s_.LanguageName(), scale_);
    // The wizard starts on screen 1. PaintBackground draws the small picture only while
    // whichScreen_ is not 0.
    whichScreen_ = 1;
    const bool interactive = s_.RunMode == definition::RunMode::Wizard;
    // The settings and info screens exist only in an interactive wizard run. The info screen needs
    // either disclaimer text or a disclaimer file.
    showSettingsScreen_ = interactive && !s_.FileTypeAssociations.empty();
    showInfoScreen_ = interactive && (!s_.items.DisclaimerText.empty() || !s_.items.DisclaimerFile.empty());

    controls::FormOptions options;
    options.kind = controls::FormKind::Window;
    options.minimizeBox = true;
    options.inTaskbar = true;
    options.icon = ProgramIcon(s_);
    CreateForm(options);
    // On Windows 7 and later the large client area is 15 twips shorter, 6315 instead of 6330
    // twips.
    SetClientSizeTwips(Large() ? kLargeWidth : kCompactWidth,
                       Large() ? kLargeHeight - (s_.os.OsMajor > 6 || (s_.os.OsMajor == 6 && s_.os.OsMinor >= 1) ? 15 : 0)
                               : kCompactHeight);
    // Every control must exist before the steps below set fonts, captions, places and check states
    // on it.
    CreateControls();
    // The animation plays only when the start-up prepared its picture; a
    // player that cannot be made leaves the progress bar to show the way.
    animation_ = s_.NoAnimation == 0 && !s_.AnimationUnavailable;
    progressBar_ = s_.ShowProgressBar;
    // If the player cannot be added, the animation is switched off and the progress bar takes its
    // place. AnimationUnavailable is also set on the run, so later checks such as the patch
    // notice's minimum wait skip the animation.
    if (animation_ && !Add(controls::AnimationPlayerClass(s_.Instance), 0, 0, kAnimation,
                           {Large() ? 2930 : 2430, 2040, Large() ? 6635 : 5835, 585})) {
        animation_ = false;
        s_.AnimationUnavailable = true;
        progressBar_ = true;
    }
    // The classic painted bar is used when it is forced, before major version 6, or when visual
    // styles are off.
    classicBar_ = s_.ForceOldProgressBar || s_.os.OsMajor < 6 || !s_.VisualStyles;
    LoadPictures();
    ShowFolder(engine::OfferedInstallFolder(s_));
    // Captions come before ApplyGeometry because its height fitting measures the text, and
    // geometry comes before SetCheckBoxes because that step places the boxes below the fitted
    // instructions.
    SetWizardCaptions();
    ApplyGeometry();
    SetCheckBoxes();
    ResetObjectsToFirstScreen();
    CentreOnScreen();
    s_.WizardLoaded = true;
}

void Wizard::CreateControls() {
    // Every control starts at a placeholder 100 by 100 twips. ApplyGeometry, SetCheckBoxes and the
    // screen changes give them their real places.
    const TwipsRect zero{0, 0, 100, 100};
    AddLabel(kTitle, zero);
    AddLabel(kInstructions, zero);
    AddLabel(kInstallPath, zero, SS_CENTERIMAGE | SS_PATHELLIPSIS);
    // The "Change" link is a button the form paints as a link, so that Tab
    // reaches it and Space, Enter or its access key open the browser.
    AddPainted(kChangeFolder, zero, true, [this](HDC dc, const RECT& rc, UINT state) { PaintLink(dc, rc, state); });
    AddLabel(kMoreInstructions, zero);
    AddCheckBox(kAllUsers, zero);
    AddCheckBox(kCurrentUser, zero);
    AddCheckBox(kPrograms, zero);
    AddCheckBox(kStartMenu, zero);
    AddCheckBox(kDesktop, zero);
    // Eight document-type boxes take consecutive ids from kFileType1. Only the first eight
    // associations get a box.
    for (int i = 0; i < 8; ++i) AddCheckBox(kFileType1 + i, zero);
    AddTextBox(kInfoText, zero, true, true, true);
    AddOption(kAgree, zero, true);
    AddOption(kDisagree, zero, false);
    AddLabel(kRestartLabel, zero);
    AddCheckBox(kFinish, zero);
    AddCheckBox(kReadme, zero);
    AddCheckBox(kReboot, zero);
    Add(PROGRESS_CLASSW, PBS_SMOOTH, 0, kProgressThemed, zero);
    ::SendMessageW(Control(kProgressThemed), PBM_SETRANGE32, 0, 100);
    AddPainted(kProgressClassic, zero, false, [this](HDC dc, const RECT& rc, UINT) {
        // The classic bar is painted from classic_ in the form's own font, the font that
        // SetWizardCaptions applies to the form window.
        controls::PaintClassicBar(dc, rc, classic_, reinterpret_cast<HFONT>(::SendMessageW(hwnd(), WM_GETFONT, 0, 0)));
    });
    AddLabel(kPercent, zero);
    // In the tab order the buttons follow each other as they stand, left to
    // right; the keyboard starts on Next, which each screen focuses.
    for (int id : {kBack, kNext, kCancel, kOk}) {
        // TextButtons chooses between standard push buttons and owner-painted picture buttons.
        // Both kinds keep the same ids, so placing and captioning code serves either.
        if (TextButtons()) AddButton(id, zero);
        else AddPainted(id, zero, true, [this, id](HDC dc, const RECT& rc, UINT state) { PaintPictureButton(id, dc, rc, state); });
    }
    // These controls stand on the white panel that PaintBackground draws, so their background is
    // white to match it. The install path label has its own background colour.
    for (int id : {kTitle, kInstructions, kMoreInstructions, kPrograms, kStartMenu, kDesktop, kAllUsers, kCurrentUser,
                   kAgree, kDisagree, kFinish, kReadme, kReboot, kRestartLabel, kPercent})
        SetColours(id, controls::kDefaultColour, kWhite);
    for (int i = 0; i < 8; ++i) SetColours(kFileType1 + i, controls::kDefaultColour, kWhite);
    SetColours(kInstallPath, controls::kDefaultColour, kPathBack);
    SetColours(kRestartLabel, controls::kDefaultColour, kWhite);
}

std::wstring Wizard::ProductLabel() const { return engine::ProductLabel(s_); }

void Wizard::SetWizardCaptions() {
    // Font mode 0 uses size 10 for the small texts and every other mode uses 12. Mode 2 also
    // raises the instruction texts to 14.
    const int mode = s_.language.FontMode();
    const std::wstring title = s_.FillLangText(LangString::WizardWelcome, ProductLabel(), L"");
    const int small = mode == 0 ? 10 : 12;
    const int instructions = mode == 2 ? 14 : small;
    fonts_.Apply(Control(kInstallPath), small);
    fonts_.Apply(Control(kChangeFolder), small, false, true);
    fonts_.Apply(Control(kInstructions), instructions);
    fonts_.Apply(Control(kMoreInstructions), instructions);
    for (int id : {kPrograms, kStartMenu, kDesktop, kAllUsers, kCurrentUser, kFinish, kReadme, kReboot})
        fonts_.Apply(Control(id), small);
    for (int i = 0; i < 8; ++i) fonts_.Apply(Control(kFileType1 + i), small);
    fonts_.Apply(Control(kInfoText), mode == 0 ? 10 : 12);
    fonts_.Apply(Control(kAgree), small, boldOptions_);
    fonts_.Apply(Control(kDisagree), small, boldOptions_);
    fonts_.Apply(Control(kRestartLabel), small, true);
    fonts_.Apply(Control(kPercent), small);
    fonts_.Apply(hwnd(), small, true);
    // The third argument is true for the navigation buttons only when they are picture buttons.
    for (int id : {kCancel, kBack, kNext}) fonts_.Apply(Control(id), 10, !TextButtons());
    fonts_.Apply(Control(kOk), 12, !TextButtons());

    SetCaption(hwnd(), s_.FillLangText(LangString::ProductInstall, s_.ProgramName, L""));
    SetCaption(Control(kInstructions), s_.FillLangText(LangString::InstallIntoFolder, ProductLabel(), L""));
    SetCaption(Control(kMoreInstructions),
               s_.LangText(TextButtons() ? LangString::ClickNextToInstall : LangString::ClickArrowToInstall));
    SetCaption(Control(kChangeFolder), s_.LangText(LangString::Change));
    SetCaption(Control(kPrograms), s_.LangText(LangString::PutInProgramsFolder));
    SetCaption(Control(kStartMenu), s_.LangText(LangString::ShortcutOnStartMenu));
    SetCaption(Control(kDesktop), s_.LangText(LangString::ShortcutOnDesktop));
    SetCaption(Control(kCurrentUser), s_.LangText(LangString::InstallForMeOnly));
    SetCaption(Control(kAllUsers), s_.LangText(LangString::InstallForAllUsers));
    SetCaption(Control(kReboot), s_.LangText(LangString::RestartLater));
    SetCaption(Control(kReadme), s_.LangText(LangString::OpenReadmeOnOk));
    SetCaption(Control(kAgree), s_.LangText(LangString::AgreeToText));
    SetCaption(Control(kDisagree), s_.LangText(LangString::DoNotAgree));
    SetCaption(Control(kRestartLabel), s_.LangText(LangString::RestartRequired));
    // In the wizard 4 and 6 styles Back and Next carry arrows, for example "< Back" and "Next >".
    const bool arrows = s_.Wizard4Style || s_.Wizard6Style;
    SetCaption(Control(kCancel), s_.LangText(LangString::Cancel));
    SetCaption(Control(kBack), (arrows ? L"< " : L"") + s_.LangText(LangString::Back));
    SetCaption(Control(kNext), s_.LangText(LangString::Next) + (arrows ? L" >" : L""));
    SetCaption(Control(kOk), s_.LangText(LangString::Ok));
    SetCaption(Control(kFinish), s_.FillLangText(LangString::OpenProgramOnOk, s_.ProgramName, L""));
    for (std::size_t i = 0; i < s_.FileTypeAssociations.size() && i < 8; ++i)
        SetCaption(Control(kFileType1 + static_cast<int>(i)), s_.FileTypeAssociations[i].Extension);

    // For a patch or upgrade, the found product replaces the instructions. Folder modes 1 and 2
    // say where it is upgraded, and mode 3 shows the offered folder again. English gets its own
    // sentence in mode 3. Any other mode keeps the normal instructions.
    if (engine::phases::IsPatchOrUpgrade(s_)) {
        const std::wstring found = s_.FillLangText(LangString::InstalledProductFound, s_.FoundProduct, L"");
        if (s_.UpgradeFolderMode == 1 || s_.UpgradeFolderMode == 2) {
            SetCaption(Control(kInstructions), found + L" " + s_.LangText(LangString::UpgradedAndLocatedIn));
        } else if (s_.UpgradeFolderMode == 3) {
            ShowFolder(engine::OfferedInstallFolder(s_));
            SetCaption(Control(kInstructions),
                       s_.LanguageIsEnglish()
                           ? L"This installer found " + s_.FoundProduct + L" on your computer in the following folder. " +
                                 s_.LangText(LangString::WillBeUpgraded)
                           : found + L" " + s_.LangText(LangString::WillBeUpgraded));
        }
    }
    // Access keys are handed out last, once every caption has its final text.
    ApplyAccessKeys();
}

void Wizard::ApplyAccessKeys() {
    // The buttons choose first and keep the letters people know from other
    // programs (in Chinese, Japanese and Korean the letter of the English
    // caption, added after the text).
    std::vector<std::pair<int, wchar_t>> controls{
        {kNext, L'N'},     {kBack, L'B'},        {kCancel, L'C'},   {kOk, L'O'},       {kChangeFolder, L'H'},
        {kAgree, L'A'},    {kDisagree, L'D'},    {kAllUsers, L'L'}, {kCurrentUser, L'M'}, {kPrograms, L'P'},
        {kStartMenu, L'S'}, {kDesktop, L'D'},    {kFinish, L'R'},   {kReadme, L'E'},   {kReboot, L'W'}};
    // The document types last: their captions are extensions, whose
    // letters are free for them once the rest have chosen.
    for (std::size_t i = 0; i < s_.FileTypeAssociations.size() && i < 8; ++i)
        controls.push_back({kFileType1 + static_cast<int>(i), 0});
    GiveAccessKeys(controls);
}

// The font is 14 for a title that TitleIsShort accepts and 12 otherwise. The height is reset to
// 840 before fitting, so a longer earlier title cannot leave the label tall. If the fitted height
// still exceeds 900 twips, the title drops to 12 and is fitted again.
void Wizard::SetTitle(const std::wstring& text) {
    fonts_.Apply(Control(kTitle), TitleIsShort(text, s_.language.FontMode(), scale_) ? 14 : 12, true);
    TwipsRect place = PlaceOf(kTitle);
    place.height = 840;
    Place(kTitle, place);
    SetCaption(Control(kTitle), text);
    if (FitLabelHeight(kTitle) > 900) {
        fonts_.Apply(Control(kTitle), 12, true);
        FitLabelHeight(kTitle);
    }
}

void Wizard::ShowFolder(const std::wstring& folder) {
    // realCaption_ keeps the whole folder, while the label may show a shortened form of it.
    realCaption_ = folder;
    SetCaption(Control(kInstallPath), folder);
    MakeSureLocLabelFits();
    MakeSureLocLabelFits();
}

void Wizard::MakeSureLocLabelFits() {
    const int limit = FolderLabelLimit(s_.language.FontMode(), scale_);
    // The shortening starts from the label's current text and works to a limit taken from the font
    // mode and the layout scale.
    SetCaption(Control(kInstallPath), ShortenFolderLabel(Text(kInstallPath), limit));
}

void Wizard::ApplyGeometry() {
    const bool large = Large();
    const bool scale3 = scale_ == 3;
    const int left = large ? 3240 : 2640;
    const int width = large ? 5650 : 5400;
    // Scale 2 moves the top block down. For example, in the compact layout the instructions go
    // from 1200 to 1420 twips. Scale 3 has its own tops for the path, the link and the further
    // instructions.
    const int down = scale_ == 2 ? 220 : 0;
    Place(kTitle, {left, 240 + (scale_ == 2 ? 85 : 0), large ? 5060 : 4560, 840});
    Place(kInstructions, {left, 1200 + down, width, 480});
    Place(kInstallPath, {left, scale3 ? 1900 : 1740 + down, large ? 5920 : 5520, scale3 ? 335 : 255});
    Place(kChangeFolder, {large ? 7750 : 6840, scale3 ? 2250 : 2040 + down, 1400, 300});
    Place(kMoreInstructions, {left, scale3 ? 2790 : 2400 + (scale_ == 2 ? 520 : 0), width, scale3 ? 595 : 420});
    // A longer translation takes more lines instead of being cut off, and
    // what stands below moves down to make room for them.
    FitLabelHeight(kInstructions);
    FitLabelHeight(kMoreInstructions);
    // This runs after the label heights are fitted, so a label that grew pushes the ones below it
    // down.
    KeepInOrder({kTitle, kInstructions, kInstallPath, kChangeFolder, kMoreInstructions});
    Place(kInfoText, {left, 1080, large ? 5920 : 5400, large ? (scale3 ? 3075 : 3175) : 2535});
    const int optionWidth = large ? (scale3 ? 6315 : 5915) : 5400;
    Place(kAgree, {left, large ? 4280 : 3660, optionWidth, large ? 555 : 420});
    Place(kDisagree, {left, large ? 4880 : 4140, optionWidth, large ? 555 : 420});
    // Zero keeps the document-type boxes at their default top.
    PlaceFileTypeBoxes(0);
    const int barTop = large ? 2900 : 2400;
    const int barWidth = large ? 5175 : 4500;
    Place(kProgressThemed, {left, barTop, barWidth, large ? 330 : 300});
    Place(kProgressClassic, {left, barTop, barWidth, large ? 330 : 300});
    // The percentage sits 105 twips right of the bar's end and 30 twips lower than its top.
    Place(kPercent, {left + barWidth + 105, barTop + 30, 800, 300});
    const int finishWidth = large ? 5935 : 5400;
    Place(kFinish, {left, large ? 2800 : 2280, finishWidth, large ? 540 : 480});
    Place(kReadme, {left, large ? 3400 + (scale3 ? 70 : 0) : 2880, finishWidth, large ? 540 : 480});
    Place(kRestartLabel, {left, large ? 2700 : 2160, finishWidth, large ? 1100 : 960});
    WrapLabel(kRestartLabel);
    Place(kReboot, {left, large ? 3900 : 3240, finishWidth, large ? 540 : 480});
    for (int id : {kAgree, kDisagree, kFinish, kReadme, kReboot}) FitBoxHeight(id);
    // The option heights are fitted first, then the text box is cut to end above the agree option,
    // and only then are the pairs kept apart. The agree option is first in its pair and so never
    // moves.
    KeepInfoTextAboveOptions();
    KeepInOrder({kAgree, kDisagree});
    KeepInOrder({kFinish, kReadme});
    KeepInOrder({kRestartLabel, kReboot});
    // The buttons are placed for screen 1, the screen the wizard opens on.
    PlaceButtons(1);
}

// The first control in the list never moves. Each later one is moved down until its top is at
// least 60 twips below the bottom of the one before. For example, a title at 240 with height 840
// ends at 1080, so an instruction label at 1100 moves to 1140. Heights never change here.
void Wizard::KeepInOrder(std::initializer_list<int> ids) {
    constexpr int kGap = 60;
    int bottom = -1;
    for (int id : ids) {
        const TwipsRect place = PlaceOf(id);
        if (bottom >= 0 && place.top < bottom + kGap) MoveTop(id, bottom + kGap);
        bottom = PlaceOf(id).top + place.height;
    }
}

void Wizard::FitBoxHeight(int id) {
    // The text's width is what the box and the gap after it leave.
    HWND box = Control(id);
    const TwipsRect place = PlaceOf(id);
    const std::wstring text = Text(id);
    const controls::ControlFontDc dc(box);
    SIZE zero{};
    ::GetTextExtentPoint32W(dc.get(), L"0", 1, &zero);
    // The wrap width is the box width in pixels, less 13 pixels at 96 dpi scaled to the screen,
    // less half the width of a "0".
    RECT needed{0, 0, ToPixelsX(place.width) - ::MulDiv(13, dpiX(), 96) - zero.cx / 2, 0};
    ::DrawTextW(dc.get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    const int height = controls::PixelsToTwips(needed.bottom - needed.top, dpiY()) + 30;
    // The measured height plus 30 twips is only ever used to grow the box, never to shrink it.
    if (height > place.height) Place(id, {place.left, place.top, place.width, height});
}

void Wizard::KeepInfoTextAboveOptions() {
    // The agree option's text needs its font's leading of air above it
    // (and a pixel for rounding); the text box ends higher rather than
    // move the options off their places.
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(controls::ControlFontDc(Control(kAgree)).get(), &metrics);
    // The leading is converted to twips with one extra pixel. The text box keeps its top and only
    // becomes shorter, and only when its bottom would pass the agree option's top less that air.
    const int air = controls::PixelsToTwips(metrics.tmInternalLeading + 1, dpiY());
    TwipsRect text = PlaceOf(kInfoText);
    const int limit = PlaceOf(kAgree).top - air;
    if (text.top + text.height <= limit) return;
    text.height = limit - text.top;
    Place(kInfoText, text);
}

// The text box top is moved to at least 60 twips below the title, and its height drops by the same
// amount. For example, a title ending at 1080 moves a box at 1080 to 1140 and makes it 60 twips
// shorter.
void Wizard::KeepInfoTextBelowTitle() {
    // A long title (a long product name in a longer language) takes lines
    // from the text box, whose bottom stays where it is.
    const TwipsRect title = PlaceOf(kTitle);
    TwipsRect text = PlaceOf(kInfoText);
    const int top = title.top + title.height + 60;
    if (text.top >= top) return;
    text.height -= top - text.top;
    text.top = top;
    Place(kInfoText, text);
}

void Wizard::PlaceFileTypeBoxes(int below) {
    const bool large = Large();
    const int rowHeight = large ? 480 : 400;
    // The boxes fill two columns and four rows from the default top, or from 120 twips below
    // `below` if that is lower. Compact, with `below` 0: the fifth box (i = 4) is in row 2, column
    // 0, at top 2600 and left 2640.
    const int top = std::max(large ? 2000 : 1800, below > 0 ? below + 120 : 0);
    for (int i = 0; i < 8; ++i) {
        const int column = i % 2, row = i / 2;
        Place(kFileType1 + i, {column == 0 ? (large ? 3240 : 2640) : (large ? 6000 : 5400), top + row * rowHeight,
                               large ? 2700 : 2640, 375});
    }
}

int Wizard::PictureButtonWidth() const {
    // The picture takes the left of the face (see PaintPictureButton); the
    // caption the rest, in the button's own font.
    const int height = ToPixelsY(495);
    // The width follows PaintPictureButton: the glyph centre sits 3 units in, the caption starts 2
    // units after it, and kCaptionRightPad plus two thirds of a unit follow the caption. At 96 dpi
    // a 495-twip button is 33 pixels high, so a unit is 5. A 60-pixel caption then needs 60 + 25 +
    // 6 + 3 = 94 pixels, or 1410 twips.
    const int unit = std::max(3, height / 6);
    int widest = 0;
    for (int id : {kCancel, kBack, kNext, kOk}) {
        const std::wstring text = Text(id);
        RECT needed{0, 0, 0, 0};
        ::DrawTextW(controls::ControlFontDc(Control(id)).get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE);
        widest = std::max(widest, static_cast<int>(needed.right - needed.left) + 5 * unit + kCaptionRightPad +
                                      2 * unit / 3);
    }
    // The widest caption sets the width of all four buttons, and the width is never below 1155
    // twips.
    return std::max(1155, controls::PixelsToTwips(widest, dpiX()));
}

TwipsRect Wizard::ButtonPlace(int id, int screen) const {
    const bool large = Large();
    const bool win7 = s_.os.OsMajor > 6 || (s_.os.OsMajor == 6 && s_.os.OsMinor >= 1);
    const bool middle = screen == 2 || screen == 3;
    if (TextButtons()) {
        // uiLangChange_ widens each text button and moves it left. Compact with u = 0: Next and Ok
        // at 6960, Back at 5640, Cancel at 4320 on screens 2 and 3.
        const int u = uiLangChange_;
        const int top = large ? (win7 ? 5710 : 5725) : 4775;
        const int w = 1215 + u;
        const int nextLeft = large ? 8400 - u : 6960 - u;
        const int backLeft = large ? 7000 - 2 * u : 5640 - 2 * u;
        int leftPos = nextLeft;
        if (id == kBack) leftPos = backLeft;
        if (id == kCancel) {
            // On screen 4 Cancel takes Next's place. On screens 2 and 3 it stands left of Back,
            // and on the other screens it shares Back's place.
            if (screen == 4) leftPos = nextLeft;
            else if (middle) leftPos = large ? 5600 - 3 * u : 4320 - 3 * u;
            else leftPos = backLeft;
        }
        return {leftPos, top, w, 495};
    }
    // Picture buttons stand in a row from the right edge, each as wide as
    // the longest caption of the language needs.
    const int top = large ? (win7 ? 5685 : 5700) : 4800;
    const int right = (large ? 8480 : 7080) + 1155, gap = 145;
    const int width = PictureButtonWidth();
    int slot = 0;
    if (id == kBack) slot = 1;
    if (id == kCancel) slot = screen == 4 ? 0 : (middle ? 2 : 1);
    // The slots count leftward from the right edge. Next and Ok take slot 0, Back slot 1, and
    // Cancel 0, 1 or 2 by screen. Compact with a width of 1410: right is 8235, so slot 1 starts at
    // 8235 - 1410 - 1555 = 5270.
    return {right - width - slot * (width + gap), top, width, 495};
}

void Wizard::PlaceButtons(int screen) {
    for (int id : {kCancel, kBack, kNext, kOk}) Place(id, ButtonPlace(id, screen));
}

void Wizard::LoadPictures() {
    const bool wizard2Look = s_.GuiType == definition::GuiType::Wizard2 || s_.Wizard5Style || s_.Wizard6Style;
    std::optional<controls::Pixels> left, small;
    // Each picture falls back in order. The left one tries the definition's file, then the wizard
    // 2 resource when that look applies, then MODERN05. The small one tries its file, then the
    // resource for the look, then MODERNSMALL25. A picture that never loads stays empty, and
    // PaintBackground skips it.
    if (!s_.WizardLeftImage.empty()) left = controls::LoadPictureFile(s_.WizardLeftImage);
    if (!left && wizard2Look) left = controls::LoadPictureResource(s_.Instance, L"WIZARD2IMAGE", MAKEINTRESOURCEW(14));
    if (!left) left = controls::LoadBitmapResource(s_.Instance, L"MODERN05");
    if (!s_.WizardSmallImage.empty()) small = controls::LoadPictureFile(s_.WizardSmallImage);
    if (!small) small = controls::LoadBitmapResource(s_.Instance, wizard2Look ? L"MODERNSMALL16" : L"MODERNSMALL25");
    if (!small) small = controls::LoadBitmapResource(s_.Instance, L"MODERNSMALL25");
    if (left) leftPicture_ = *left;
    if (small) smallPicture_ = *small;
    // The large layouts re-sample a picture that was not drawn for them.
    const bool resample = Large() && s_.os.OsMajor > 4 &&
                          (s_.GuiType == definition::GuiType::Wizard2 ||
                           (s_.GuiType == definition::GuiType::Wizard3 && (!s_.WizardLeftImage.empty() || s_.Wizard5Style || s_.Wizard6Style)));
    // The left picture is resampled to exactly the large layout's picture area, 2999 by 5592 twips
    // in pixels.
    if (resample && !leftPicture_.empty())
        leftPicture_ = controls::ResampleBilinear(leftPicture_, ToPixelsX(2999), ToPixelsY(5592));
}

void Wizard::SetCheckBoxes() {
    const std::wstring& scope = s_.items.LinkScope;
    const CheckBoxTops tops = PlaceCheckBoxes(scale_, s_.LanguageIsEnglish(), scope, s_.choices.programs.shown,
                                              s_.StartMenuCheckVisible, s_.DesktopCheckVisible);
    const int left = Large() ? 3240 : 2640;
    const int width = Large() ? 5935 : 5400;
    const bool tall = scale_ == 3 && !s_.LanguageIsEnglish();
    Place(kAllUsers, {left, tops.scope, width, tall ? 590 : 420});
    Place(kCurrentUser, {left, tops.scope, width, tall ? 560 : 420});
    Place(kPrograms, {left, tops.programs, width, 420});
    Place(kStartMenu, {left, tops.startMenu, width, 420});
    Place(kDesktop, {left, tops.desktop, width, 420});
    // Below the instructions, however many lines they and the title took
    // (the title has its text by now).
    KeepInOrder({kTitle, kInstructions, kInstallPath, kChangeFolder, kMoreInstructions});
    const TwipsRect above = PlaceOf(kMoreInstructions);
    int first = 0;
    for (int top : {tops.scope, tops.programs, tops.startMenu, tops.desktop})
        if (top > 0 && (first == 0 || top < first)) first = top;
    // All the boxes move down together so that the highest placed one starts 60 twips below the
    // further instructions. With those at 2400 and 420 high, the limit is 2880, so a first top of
    // 2700 shifts everything by 180. The boxes only ever move down.
    const int shift = first > 0 ? above.top + above.height + 60 - first : 0;
    if (shift > 0)
        for (int id : {kAllUsers, kCurrentUser, kPrograms, kStartMenu, kDesktop}) MoveTop(id, PlaceOf(id).top + shift);
    const bool linkChoice = s_.ShowLinkChangeOption;
    // The two scope boxes share one place. At most one of them shows, chosen by the scope value,
    // and only when the link choice is offered. Both start checked.
    Show(kAllUsers, linkChoice && scope == L"ALL");
    Show(kCurrentUser, linkChoice && scope == L"USER");
    SetChecked(kAllUsers, true);
    SetChecked(kCurrentUser, true);
    Show(kPrograms, s_.choices.programs.shown);
    Show(kStartMenu, s_.StartMenuCheckVisible);
    Show(kDesktop, s_.DesktopCheckVisible);
    // The definition gives the first values; afterwards the boxes keep
    // what the user chose, also when Back returns to this screen.
    if (shortcutValuesSet_) return;
    // shortcutValuesSet_ makes the definition's values apply only on the first call.
    shortcutValuesSet_ = true;
    SetChecked(kPrograms, s_.ProgramsCheckValue);
    SetChecked(kStartMenu, s_.StartMenuCheckValue);
    SetChecked(kDesktop, s_.DesktopCheckValue);
}

// The whole client is button face, with a white panel right of the picture down to panelHeight. An
// etched line is drawn under the panel.
void Wizard::PaintBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    const bool large = Large();
    const bool win7 = s_.os.OsMajor > 6 || (s_.os.OsMajor == 6 && s_.os.OsMinor >= 1);
    const int panelHeight = large ? (win7 ? 5580 : 5595) : 4692;
    const int pictureWidth = large ? 2999 : 2400;
    RECT panel{ToPixelsX(pictureWidth), 0, client.right, ToPixelsY(panelHeight)};
    HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::FillRect(dc, &panel, white);
    // The picture is at most as tall as the panel: 5592 twips in the large layout and 4692 in the
    // compact one.
    RECT picture{0, 0, ToPixelsX(pictureWidth), ToPixelsY(std::min(panelHeight, large ? 5592 : 4692))};
    if (!leftPicture_.empty()) controls::DrawPixels(dc, leftPicture_, picture);
    RECT line{0, panel.bottom, client.right, panel.bottom + 2};
    ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    // The small picture is drawn at the top right on every screen except screen 0.
    if (!smallPicture_.empty() && whichScreen_ != 0) {
        const int smallLeft = large ? 8420 : 7320;
        RECT small{ToPixelsX(smallLeft), ToPixelsY(120), ToPixelsX(smallLeft + 825), ToPixelsY(945)};
        controls::DrawPixels(dc, smallPicture_, small);
    }
}

void Wizard::PaintPictureButton(int id, HDC dc, const RECT& rc, UINT state) {
    // The wizard 2 look draws a flat frame, highlighted when the button is pressed or hovered.
    // Other looks draw a raised push button, and hover fills its face 2 pixels inside the edge.
    const bool flat = s_.GuiType == definition::GuiType::Wizard2;
    const bool pressed = (state & ODS_SELECTED) != 0;
    const bool disabled = (state & ODS_DISABLED) != 0;
    const bool hover = id == hoverButton_ && !disabled;
    RECT face = rc;
    // The hover image: the face lit in the light blue of a hot button.
    HBRUSH hoverFace = ::CreateSolidBrush(kHoverFace);
    ::FillRect(dc, &face, hover ? hoverFace : ::GetSysColorBrush(COLOR_BTNFACE));
    if (flat) {
        HBRUSH border = ::CreateSolidBrush(::GetSysColor(pressed || hover ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
        ::FrameRect(dc, &face, border);
        ::DeleteObject(border);
    } else {
        ::DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
        if (hover) {
            RECT inner = face;
            ::InflateRect(&inner, -2, -2);
            ::FillRect(dc, &inner, hoverFace);
        }
    }
    ::DeleteObject(hoverFace);
    // The picture: an arrow, a cross or a tick drawn in the text colour,
    // left of the caption.
    const COLORREF ink = ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    // For a 33-pixel face a unit is 5: the glyph centre is 15 pixels in and the pen 2 pixels wide.
    // Pressing shifts the glyph one pixel right and down.
    const int unit = std::max(3, static_cast<int>((face.bottom - face.top) / 6));
    const int cx = face.left + unit * 3 + (pressed ? 1 : 0), cy = (face.top + face.bottom) / 2 + (pressed ? 1 : 0);
    HPEN pen = ::CreatePen(PS_SOLID, std::max(2, unit / 2), ink);
    HBRUSH fill = ::CreateSolidBrush(ink);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, fill);
    if (id == kNext || id == kBack) {
        // d flips the same three points, so Next's arrow points right and Back's points left.
        const int d = id == kNext ? 1 : -1;
        const POINT arrow[3] = {{cx - d * unit, cy - unit}, {cx + d * unit, cy}, {cx - d * unit, cy + unit}};
        ::Polygon(dc, arrow, 3);
    } else if (id == kCancel) {
        ::MoveToEx(dc, cx - unit, cy - unit, nullptr);
        ::LineTo(dc, cx + unit, cy + unit);
        ::MoveToEx(dc, cx + unit, cy - unit, nullptr);
        ::LineTo(dc, cx - unit, cy + unit);
    } else {
        // Any id other than Next, Back or Cancel gets the tick, which in practice is Ok.
        const POINT tick[3] = {{cx - unit, cy}, {cx - unit / 3, cy + unit}, {cx + unit, cy - unit}};
        ::Polyline(dc, tick, 3);
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(fill);
    ::DeleteObject(pen);
    const std::wstring text = Text(id);
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(Control(id), WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ink);
    RECT textRect = face;
    textRect.left = cx + unit * 2;
    textRect.right -= kCaptionRightPad;
    // A caption longer than the button (a longer translation, a larger
    // screen font) is drawn in a smaller size of its font instead of being
    // cut off at both ends.
    base::GdiObject smaller;
    RECT needed{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE);
    const int room = textRect.right - textRect.left;
    LOGFONTW shape{};
    if (needed.right > room && room > 0 && ::GetObjectW(font, sizeof shape, &shape)) {
        // Font sizes do not scale exactly: smaller until the caption fits.
        for (int tries = 0; tries < 6 && needed.right > room && std::abs(shape.lfHeight) > 6; ++tries) {
            // The height is scaled by room over needed width. After the first try it is also made
            // one unit smaller toward zero. For example, -16 with room 60 and need 80 gives -12;
            // if 70 is still needed, MulDiv gives -10 and the step makes it -9. The loop stops
            // after six tries, at a height of 6 or less, when the caption fits, or when a font
            // cannot be made.
            shape.lfHeight = ::MulDiv(shape.lfHeight, room, needed.right);
            if (tries > 0) shape.lfHeight += shape.lfHeight < 0 ? 1 : -1;
            shape.lfWidth = 0;
            smaller = base::GdiObject(::CreateFontIndirectW(&shape));
            if (!smaller) break;
            ::SelectObject(dc, smaller.get());
            needed = {0, 0, 0, 0};
            ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE);
        }
    }
    // The caption moves one pixel with a pressed face, like the glyph.
    if (pressed) ::OffsetRect(&textRect, 1, 1);
    ::DrawTextW(dc, text.c_str(), -1, &textRect,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | ((state & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
    ::SelectObject(dc, old);
    // The focus rectangle sits 4 pixels inside the face, which is why kCaptionRightPad keeps the
    // caption clear of it.
    if ((state & ODS_FOCUS) && !(state & ODS_NOFOCUSRECT)) {
        RECT focus = face;
        ::InflateRect(&focus, -4, -4);
        ::DrawFocusRect(dc, &focus);
    }
}

}  // namespace ui

namespace ui {

// The link is drawn on white in linkColour_, left-aligned and vertically centred.
void Wizard::PaintLink(HDC dc, const RECT& rc, UINT state) {
    ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    const std::wstring text = Text(kChangeFolder);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(Control(kChangeFolder), WM_GETFONT, 0, 0)));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, linkColour_);
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | ((state & ODS_NOACCEL) ? DT_HIDEPREFIX : 0);
    RECT textRect = rc;
    ::DrawTextW(dc, text.c_str(), -1, &textRect, format);
    if ((state & ODS_FOCUS) && !(state & ODS_NOFOCUSRECT)) {
        RECT extent = rc;
        ::DrawTextW(dc, text.c_str(), -1, &extent, format | DT_CALCRECT);
        const int height = extent.bottom - extent.top;
        // The measured text is centred as DT_VCENTER placed it and widened by a pixel on each
        // side. This way the focus rectangle surrounds the link text and not the whole button.
        extent.top = rc.top + (rc.bottom - rc.top - height) / 2;
        extent.bottom = extent.top + height;
        ::InflateRect(&extent, 1, 0);
        ::DrawFocusRect(dc, &extent);
    }
    ::SelectObject(dc, old);
}

}  // namespace ui
