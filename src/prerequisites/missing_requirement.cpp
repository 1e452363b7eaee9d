/*
 * Decides what happens to each failed custom prerequisite: stop the install, or offer a web page,
 * a download helper or a list of installers. PrepareRequirement copies one block's settings into
 * c.state, substitutes generated names and pages for "KVX SETUP" placeholders, and adjusts the
 * action for the system. ShowRequirementDialog then settles the action and shows the dialog, or
 * acts at once in a silent run. HandleFailedPrerequisites walks the failed blocks in order. For
 * each, it merges the blocks named in its REQUIRES: list into its run list or download names, or
 * handles them alone first. The stop paths end the run through c.notices with the
 * missing-component exit code.
 */
#include "prerequisites/missing_requirement.h"

#include <algorithm>
#include <cwctype>

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/text.h"
#include "prerequisites/requirement_actions.h"
#include "prerequisites/requirement_rights.h"
#include "prerequisites/web_link.h"

namespace prerequisites {

namespace {

using definition::CustomPrerequisite;
using definition::LangString;

// At most this many names of a block's REQUIRES: list are followed.
constexpr std::size_t kRequiresFollowed = 18;

bool IsOfficeChecker(const CustomPrerequisite& block) { return block.SpecialFlag == 2 || block.SpecialFlag == 3; }

std::wstring StopTitle(const RequirementContext& c) { return c.settings.ProgramName + L" - " + c.LangText(LangString::Notice); }

// Reports, writes the abort log and ends the run. It is marked noreturn, so the switch cases that
// call it need no break.
[[noreturn]] void OfficeStop(RequirementContext& c, const std::wstring& message, const std::wstring& silent,
                             const std::wstring& abortText) {
    c.notices.Report(message, silent, message, StopTitle(c));
    c.notices.WriteAbortLog(abortText);
    c.notices.End(base::kExitComponentMissing);
}

void OfficeStops(RequirementContext& c, machine::ProgramLauncher& launcher, const CustomPrerequisite& block) {
    if (!IsOfficeChecker(block)) return;
    const std::wstring& name = block.Name;
    // The checker's exit code picks the stop: 1 means a 32-bit Office is needed, 4 a 64-bit one,
    // and 5 a service pack. Any other code returns, and normal handling continues.
    switch (block.CheckerExitCode) {
    case 1:
        OfficeStop(c, c.FillLangText(LangString::Needs32BitOffice, name, L""),
                   L"32-bit " + name + L" is required, but a 64-bit version of Office or Acccess Runtime is installed.",
                   L"This program requires 32-bit " + name + L". A 64-bit version of MS Office or the Access Runtime "
                   L"is installed. This program requires the 32-bit version of Office or the Access Runtime. Program "
                   L"installation cannot proceed and will now end.");
    case 4:
        OfficeStop(c, c.FillLangText(LangString::Needs64BitOffice, name, L""),
                   L"64-bit " + name + L" is required, but a 32-bit version of Office or Acccess Runtime is installed.",
                   L"This program requires 64-bit " + name + L". A 32-bit version of MS Office or the Access Runtime "
                   L"is installed. This program requires the 64-bit version of Office or the Access Runtime. Program "
                   L"installation cannot proceed and will now end.");
    case 5: {
        const std::wstring message =
            c.LangText(LangString::OfficeServicePackRequired) + L" " +
            c.FillLangText(LangString::OfficeServicePackLevel, block.ServicePackOffice, block.ServicePackLevel);
        c.notices.Report(message,
                         L"A Microsoft Office Service Pack is required to install. Microsoft Office " +
                             block.ServicePackOffice + L" SP " + block.ServicePackLevel +
                             L" or greater is required.",
                         message, StopTitle(c));
        // Only an interactive run opens the service pack page under the Access web root.
        if (!c.Silent())
            OpenWebPage(launcher, c.settings.ProvidedUrlAccessWebRoot + L"/" + block.ServicePackPage, c.folders.temp, false);
        c.notices.WriteAbortLog(L"A Microsoft Office Service Pack is required to install. Service Pack " +
                                      block.ServicePackLevel + L" or higher of Office " + block.ServicePackOffice +
                                      L" is required. Program installation cannot proceed and will now end.");
        c.notices.End(base::kExitComponentMissing);
    }
    default: return;
    }
}

// The Access version a checker command asks for with "/VERSION:".
std::wstring CommandVersion(const CustomPrerequisite& block) {
    if (block.RunCheckExe.empty()) return {};
    const std::wstring& command = block.RunCheckExe.front();
    // 9 is the length of "/VERSION:", and the value runs to the next '/' or the end. For example,
    // "chk.exe /VERSION:2010 /Q" gives "2010". Only the first checker command is read.
    const std::size_t at = base::FindNoCase(command, L"/VERSION:");
    if (at == std::wstring::npos) return {};
    const std::size_t from = at + 9;
    return base::TrimmedCopy(std::wstring_view(command).substr(from, command.find(L'/', from) - from));
}

}  // namespace

void StandardStop(RequirementContext& c, const std::wstring& name) {
    const std::wstring message = c.LangText(LangString::ComputerMustHave) + L"\r\n" + name;
    c.notices.Report(message, name + L" is required but has not been installed on this system.", message,
                     StopTitle(c));
    c.notices.WriteAbortLog(L"A required component, " + name +
                                  L", does not exist on the machine. Therefore program installation cannot proceed "
                                  L"and will now end.");
    c.notices.End(base::kExitComponentMissing);
}

void PrepareRequirement(RequirementContext& c, machine::ProgramLauncher& launcher, int index) {
    // Index is 1-based. For an Office checker, exit code 1, 4 or 5 ends the run here before
    // c.state changes.
    CustomPrerequisite& block = c.settings.CustomPrerequisites.at(index - 1);
    OfficeStops(c, launcher, block);
    // A stop action leaves c.state untouched, and the caller stops the run itself.
    if (block.ActionToTake == kActionStop) return;
    c.state.RequirementName = block.Name;
    c.state.RequirementAction = block.ActionToTake;
    c.state.RequirementLongerWait = block.IuLongerWait;
    c.state.RequirementWebPage = block.WebPage;
    c.state.RequirementWebPage64 = block.WebPage64;

    const bool office = IsOfficeChecker(block);
    std::wstring iuName = block.IuName, iuName64 = block.IuName64, servicePack;
    if (office) {
        const std::wstring requested = CommandVersion(block);
        // The checker's reported Access version takes precedence over the command's. The A forms
        // drop their letter. The B forms become plain "2010" with the service pack kept apart:
        // "2010SP2B" gives version "2010" and service pack "2010SP2".
        std::wstring version = base::TrimmedCopy(block.CheckerAccessVersion);
        if (version.empty()) version = requested;
        else if (base::EqualsNoCase(version, L"2010SP1A")) version = L"2010SP1";
        else if (base::EqualsNoCase(version, L"2010SP2A")) version = L"2010SP2";
        else if (base::EqualsNoCase(version, L"2010SP1B")) version = L"2010", servicePack = L"2010SP1";
        else if (base::EqualsNoCase(version, L"2010SP2B")) version = L"2010", servicePack = L"2010SP2";
        // An installers action records the version the command asked for, and other actions record
        // the normalised one.
        c.state.RequiredAccessVersion = block.ActionToTake == kActionInstallers ? requested : version;
        // A placeholder name becomes ACCESS plus the version, such as "ACCESS2010SP1", or
        // "ACCESS2010SP1-64" for the 64-bit name.
        if (base::ContainsNoCase(iuName, L"KVX SETUP")) iuName = L"ACCESS" + version;
        if (base::ContainsNoCase(iuName64, L"KVX SETUP")) iuName64 = L"ACCESS" + version + L"-64";
    }
    // A placeholder file takes the provided list URL, using the Access one for Office checkers.
    c.state.RequirementListUrl = base::ContainsNoCase(block.IuFile, L"KVX SETUP")
                               ? (office ? c.settings.ProvidedUrlAccess : c.settings.ProvidedUrlMain)
                               : block.IuFile;
    const std::wstring& root = office ? c.settings.ProvidedUrlAccessWebRoot : c.settings.ProvidedUrlWebRoot;
    const auto lower = [](const std::wstring& text) {
        std::wstring out = base::TrimmedCopy(text);
        for (wchar_t& ch : out) ch = static_cast<wchar_t>(::towlower(ch));
        return out;
    };
    // Generated pages use the trimmed, lower-cased name: iuName "ACCESS2010" gives root +
    // "/reqaccess2010.html". When the 64-bit name is missing, the 64-bit page falls back to iuName
    // with "-64.html".
    if (base::ContainsNoCase(block.WebPage, L"KVX SETUP") && !iuName.empty())
        c.state.RequirementWebPage = root + L"/req" + lower(iuName) + L".html";
    if (base::ContainsNoCase(block.WebPage64, L"KVX SETUP")) {
        if (!iuName64.empty()) c.state.RequirementWebPage64 = root + L"/req" + lower(iuName64) + L".html";
        else if (!iuName.empty()) c.state.RequirementWebPage64 = root + L"/req" + lower(iuName) + L"-64.html";
    }
    // The 64-bit download name is used only on 64-bit Windows, and only when it is set.
    c.state.RequirementDownloads = c.os.OsIs64Bit && !iuName64.empty() ? iuName64 : iuName;
    c.state.RequirementIndex = index;

    // These overrides run in order, and each may switch the action to the web page. The cases are
    // a 64-bit page without a 64-bit download name, a non-admin run allowed on Windows before
    // major version 6, and a missing download name or file. In the last case, a block with no web
    // page stops the run unless it uses installers.
    if (c.os.OsIs64Bit && !block.WebPage64.empty() && iuName64.empty()) c.state.RequirementAction = kActionWebPage;
    if (!c.isAdmin && c.settings.AllowNonAdmin == 1 && c.os.OsMajor < 6) c.state.RequirementAction = kActionWebPage;
    if (iuName.empty() || block.IuFile.empty()) {
        if (!block.WebPage.empty()) c.state.RequirementAction = kActionWebPage;
        else if (block.ActionToTake != kActionInstallers) StandardStop(c, block.Name);
    }
    // For Office checkers the exit code narrows the download. The definition-error code picks the
    // 32-bit name, adds " /DL:ACCESS" plus any service pack, and drops the 64-bit page. The
    // install-error code picks the 64-bit name, with a "-64" suffix on the service pack part.
    if (office && block.CheckerExitCode == base::kExitDefinitionError && !iuName.empty()) {
        c.state.RequirementDownloads = servicePack.empty() ? iuName : iuName + L" /DL:ACCESS" + servicePack;
        c.state.RequirementWebPage64.clear();
    } else if (office && block.CheckerExitCode == base::kExitInstallError && !iuName64.empty()) {
        c.state.RequirementDownloads = servicePack.empty() ? iuName64 : iuName64 + L" /DL:ACCESS" + servicePack + L"-64";
    }
    // An installers block keeps the installers action whatever the overrides above chose.
    if (block.ActionToTake == kActionInstallers) c.state.RequirementAction = kActionInstallers;
}

void ShowRequirementDialog(RequirementContext& c, machine::ProgramLauncher& launcher, RequirementDialog& dialog) {
    CheckAdminForRequirement(c);
    const ConnectionState connection = GetConnectionState();
    // The helper counts as present only when KVXIU.exe is in the temporary folder.
    const bool helper = base::FileExistsPlain(base::JoinPath(c.folders.temp, L"KVXIU.exe"));
    RequirementOffer offer;
    offer.action = SettleRequirementAction(c.state.RequirementAction, connection.connected, connection.type, helper);
    // The shield is shown only for helper and installer actions, on Windows major version 6 or
    // later, when the install needs elevation.
    offer.showShield = (offer.action == kActionHelper || offer.action == kActionInstallers) && c.os.OsMajor >= 6 &&
                       InstallNeedsElevation(c);
    // Nobody sees a silent run: what the install button would start runs at
    // once, and a web page, which needs a person, ends the run.
    if (c.Silent()) {
        if (offer.action == kActionInstallers) InstallWithInstallers(c, launcher);
        else if (offer.action == kActionHelper) InstallWithHelper(c, launcher);
        else FollowWebPagePath(c, launcher);
        return;
    }
    dialog.Show(c, offer);
}

void HandleFailedPrerequisites(RequirementContext& c, machine::ProgramLauncher& launcher, RequirementDialog& dialog) {
    // Cleared first so that a value from an earlier call does not carry over, since
    // PrepareRequirement sets it only for Office checkers.
    c.state.RequiredAccessVersion.clear();
    for (std::size_t j = 0; j < c.settings.CustomPrerequisites.size(); ++j) {
        if (!c.settings.CustomPrerequisites[j].Failed) continue;
        const int index = static_cast<int>(j) + 1;
        // Preparing first fills c.state for this block before its run list and REQUIRES: entries
        // are merged into it.
        PrepareRequirement(c, launcher, index);
        CustomPrerequisite& block = c.settings.CustomPrerequisites[j];
        // For an installers block, the run list comes from RunFile, swapped for RunFile64 on
        // 64-bit Windows. For Office checkers only the definition-error and install-error exit
        // codes set it, each picking its own file.
        if (block.ActionToTake == kActionInstallers) {
            if (IsOfficeChecker(block)) {
                if (block.CheckerExitCode == base::kExitDefinitionError && !block.RunFile.empty()) {
                    c.state.RequirementRunList = block.RunFile;
                    block.RunFile64.clear();
                } else if (block.CheckerExitCode == base::kExitInstallError) {
                    if (!block.RunFile64.empty()) block.RunFile = block.RunFile64;
                    if (!block.RunFile.empty()) c.state.RequirementRunList = block.RunFile;
                }
            } else {
                if (c.os.OsIs64Bit && !block.RunFile64.empty()) block.RunFile = block.RunFile64;
                if (!block.RunFile.empty()) c.state.RequirementRunList = block.RunFile;
            }
        }
        // Components this one needs come first: their installers and download
        // names go in front of its own, or they are handled on their own.
        const std::size_t followed = std::min(block.Requires.size(), kRequiresFollowed);
        for (std::size_t r = 0; r < followed; ++r) {
            const std::wstring required = c.settings.CustomPrerequisites[j].Requires[r];
            // Only the first 18 names are read, and the first blank name ends the list.
            if (base::Trim(required).empty()) break;
            for (std::size_t i = 0; i < c.settings.CustomPrerequisites.size(); ++i) {
                CustomPrerequisite& other = c.settings.CustomPrerequisites[i];
                // Only a block that is still failed and whose trimmed name matches without regard
                // to case is taken.
                if (!other.Failed || !base::EqualsNoCase(base::Trim(other.Name), base::Trim(required))) continue;
                // Handling another block alone overwrites c.state with that block's preparation
                // and shows its dialog. Re-preparing this block and restoring the saved action,
                // downloads and run list brings back what has been merged so far.
                const auto handleAlone = [&](bool withRunList) {
                    const int savedAction = c.state.RequirementAction;
                    const std::wstring savedDownloads = c.state.RequirementDownloads, savedRunList = c.state.RequirementRunList;
                    PrepareRequirement(c, launcher, static_cast<int>(i) + 1);
                    if (withRunList) c.state.RequirementRunList = other.RunFile;
                    ShowRequirementDialog(c, launcher, dialog);
                    PrepareRequirement(c, launcher, index);
                    c.state.RequirementAction = savedAction;
                    c.state.RequirementDownloads = savedDownloads;
                    c.state.RequirementRunList = savedRunList;
                };
                if (other.ActionToTake == kActionInstallers && !other.RunFile.empty()) {
                    if (c.state.RequirementAction == kActionInstallers) {
                        // Run lists are joined with "<RUN>", with the required block's file first:
                        // "b.exe" ahead of "a.exe" gives "b.exe<RUN>a.exe". A run-now required
                        // block makes this block run now too.
                        c.state.RequirementRunList = c.state.RequirementRunList.empty() ? other.RunFile
                                                                            : other.RunFile + L"<RUN>" + c.state.RequirementRunList;
                        if (other.RunFileNow) c.settings.CustomPrerequisites[j].RunFileNow = true;
                    } else {
                        handleAlone(true);
                    }
                } else if (other.ActionToTake == kActionHelperOnLan || other.ActionToTake == kActionHelper) {
                    if (!other.IuName.empty() && !other.IuFile.empty()) {
                        if (c.state.RequirementAction == kActionHelperOnLan || c.state.RequirementAction == kActionHelper) {
                            const std::wstring name =
                                c.os.OsIs64Bit && !other.IuName64.empty() ? other.IuName64 : other.IuName;
                            // Download names are chained with " /DL:", with the required one
                            // first.
                            c.state.RequirementDownloads = name + L" /DL:" + c.state.RequirementDownloads;
                        } else {
                            handleAlone(false);
                        }
                    }
                } else if (other.ActionToTake == kActionWebPage) {
                    handleAlone(false);
                } else if (other.ActionToTake == kActionStop) {
                    // A required block whose action is stop ends the run.
                    StandardStop(c, other.Name);
                }
                // The block is marked as handled so that neither the outer loop nor a later
                // REQUIRES: list takes it again.
                other.Failed = false;
            }
        }
        CustomPrerequisite& current = c.settings.CustomPrerequisites[j];
        // A non-installer block whose resolved action is the web page, but which has no WebPage of
        // its own, cannot be offered, so the run stops.
        if (current.ActionToTake != kActionInstallers && c.state.RequirementAction == kActionWebPage &&
            current.WebPage.empty())
            StandardStop(c, current.Name);
        if (current.ActionToTake == kActionInstallers && !current.RunFile.empty()) {
            // A run-now list is shown at once and then cleared. Otherwise the merged list is
            // stored back in RunFile, and no dialog is shown for this block here.
            if (current.RunFileNow) {
                ShowRequirementDialog(c, launcher, dialog);
                c.state.RequirementRunList.clear();
                current.RunFile.clear();
            } else {
                current.RunFile = c.state.RequirementRunList;
            }
            continue;
        }
        // A stop block ends the run, and every other block gets its dialog.
        if (current.ActionToTake == kActionStop) StandardStop(c, current.Name);
        ShowRequirementDialog(c, launcher, dialog);
    }
}

}  // namespace prerequisites
