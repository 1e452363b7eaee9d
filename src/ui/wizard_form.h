// The wizard (frmWizard1): the main window of an interactive installation,
// from the folder screen through the optional information and settings
// screens to the installation and the finish screen.  Passive and silent
// runs never build it: they start the installation without a form.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "controls/form.h"
#include "controls/pixels.h"
#include "controls/progress_bar.h"
#include "controls/progress_span.h"
#include "engine/front_end.h"
#include "ui/windowed_run.h"
#include "ui/form_support.h"

namespace ui {

namespace wizard_ids {
enum : int {
    kTitle = 100, kInstructions, kMoreInstructions, kInstallPath, kChangeFolder,
    kPrograms, kStartMenu, kDesktop, kAllUsers, kCurrentUser,
    kInfoText, kAgree, kDisagree,
    kFinish, kReadme, kReboot, kRestartLabel,
    kProgressThemed, kProgressClassic, kPercent,
    kCancel, kBack, kNext, kOk,
    kFileType1,  // ... kFileType1 + 7
    kAnimation = kFileType1 + 8,
};
}

class Wizard final : public controls::Form, public engine::FrontEnd {
public:
    explicit Wizard(ui::WindowedRun& s);
    ~Wizard() override;

    // Load: builds the form for the first screen (not shown yet).
    void Load();
    // The buttons, as a person or the unattended start presses them.
    void GoNext();
    void GoBack();
    void GoCancel();
    void PressOk();

    // The driver's steps and phase titles.
    void Advance() override;
    void ShowStatus(std::wstring_view text) override;
    bool CancelRequested() const override;
    void Cancelled(const std::wstring& message) override;
    // The file phase's work (wizard_progress.cpp): the bar follows the bytes
    // and files between the phase's steps, and the window keeps answering
    // during a long copy.
    void PlanWork(int steps, std::int64_t bytes, int files) override;
    void WorkDone(std::int64_t bytes, int files) override;
    void KeepAnswering() override;
    // The close-programs dialog.
    bool AskClosePrograms(const std::wstring& programs) override;

    void UpdateProgBar();
    void ResetProgBar(bool resetAtEnd);
    int WhichScreen() const { return whichScreen_; }

private:
    // Building (wizard_form.cpp).
    void CreateControls();
    void SetWizardCaptions();
    void ApplyGeometry();
    void LoadPictures();
    void SetCheckBoxes();
    void MakeSureLocLabelFits();
    void ShowFolder(const std::wstring& folder);
    // A title in 14 points when it is short, else 12, on as many lines as
    // it needs.
    void SetTitle(const std::wstring& text);
    void PaintBackground(HDC dc);
    void PaintPictureButton(int id, HDC dc, const RECT& rc, UINT state);
    void PaintLink(HDC dc, const RECT& rc, UINT state);
    // Alt+letter for every button, box and the link, in every language.
    void ApplyAccessKeys();
    // Moves each control below the one before it when a longer text made
    // that one reach into it.
    void KeepInOrder(std::initializer_list<int> ids);
    // The file type boxes in two columns, starting below `below` (twips;
    // 0: where designed).
    void PlaceFileTypeBoxes(int below);
    void KeepInfoTextBelowTitle();
    void KeepInfoTextAboveOptions();
    // Grows a check box or option button to the lines its text takes.
    void FitBoxHeight(int id);
    int PictureButtonWidth() const;
    controls::TwipsRect ButtonPlace(int id, int screen) const;
    void PlaceButtons(int screen);
    bool TextButtons() const { return s_.GuiType == definition::GuiType::Wizard3; }
    bool Large() const { return scale_ >= 2; }

    // Screens (wizard_screens.cpp).
    void ResetObjectsToFirstScreen();
    void ShowInfoScreen();
    void ShowSettingsScreen();
    void ShowFirstScreenControls(bool visible);
    void HideAllScreenControls();
    void ChangeFolder();
    void ChooseAgreement(bool agree);
    std::wstring ProductLabel() const;
    std::wstring DisclaimerTextForScreen();

    // Installation (wizard_install.cpp).
    void StartInstallation();
    void ShowFinishScreen();
    void WaitMinimumDisplayTime(DWORD startTicks);
    void StopAnimationPlayer();
    // The bar's value as it stands, on the bar, its label and the taskbar.
    void ShowBarValue();

    // Progress between steps (wizard_progress.cpp).
    void ShowSpanProgress(double steps);
    void AnswerIfDue();

    void OnCommand(int id, int notification) override;
    void OnCloseRequest() override;
    void OnEscape() override;
    void AskToCancelInstallation();
    bool OnMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;

    ui::WindowedRun& s_;
    LanguageFonts fonts_;
    int scale_ = 0;
    bool boldOptions_ = true;
    int uiLangChange_ = 0;
    int whichScreen_ = 1;
    bool nextLocked_ = false;
    std::wstring realCaption_;
    bool showInfoScreen_ = false;
    bool showSettingsScreen_ = false;
    bool folderCreationConfirmed_ = false;
    bool shortcutValuesSet_ = false;
    bool finishing_ = false;
    bool installing_ = false;
    bool cancelRequested_ = false;  // Cancel while installing: taken at the driver's next safe point
    bool askingToCancel_ = false;   // the question is open; a second close request waits for its answer
    bool classicBar_ = false;
    bool animation_ = false;  // the player was made and plays while installing
    // The bar shows while installing: as the definition says, or in place
    // of an animation that could not be made.
    bool progressBar_ = false;
    controls::ClassicBarState classic_;
    int themedValue_ = 0;
    controls::ProgressSpan span_;  // open while the file phase's steps follow its work
    int spanThemedStart_ = 0;
    controls::ClassicBarState spanClassicStart_;
    DWORD lastAnswer_ = 0;  // when the window last answered during a long step
    controls::Pixels leftPicture_, smallPicture_;
    COLORREF linkColour_ = 0xFF0000;
    int hoverButton_ = 0;
    void* taskbar_ = nullptr;  // ITaskbarList3, when Windows has it
};

}  // namespace ui
