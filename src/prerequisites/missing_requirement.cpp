#include "prerequisites/missing_requirement.h"

#include <algorithm>
#include <cwctype>

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/text.h"
#include "prerequisites/requirement_actions.h"
#include "prerequisites/requirement_rights.h"
#include "prerequisites/web_link.h"
#include "session/abort.h"
#include "session/exit.h"
#include "session/log.h"

namespace prerequisites {

namespace {

using definition::CustomPrerequisite;
using definition::LangString;

// At most this many names of a block's REQUIRES: list are followed.
constexpr std::size_t kRequiresFollowed = 18;

bool IsOfficeChecker(const CustomPrerequisite& block) { return block.SpecialFlag == 2 || block.SpecialFlag == 3; }

std::wstring StopTitle(const session::Session& s) { return s.ProgramName + L" - " + s.LangText(LangString::Notice); }

[[noreturn]] void OfficeStop(session::Session& s, const std::wstring& message, const std::wstring& silent,
                             const std::wstring& abortText) {
    s.PendingMessage = message;
    session::ReportPendingMessage(s, silent, message, StopTitle(s));
    session::WriteAbortLog(s, abortText);
    session::ExitWith(s, base::kExitComponentMissing);
}

void OfficeStops(session::Session& s, machine::ProgramLauncher& launcher, const CustomPrerequisite& block) {
    if (!IsOfficeChecker(block)) return;
    const std::wstring& name = block.Name;
    switch (block.CheckerExitCode) {
    case 1:
        OfficeStop(s, s.FillLangText(LangString::Needs32BitOffice, name, L""),
                   L"32-bit " + name + L" is required, but a 64-bit version of Office or Acccess Runtime is installed.",
                   L"This program requires 32-bit " + name + L". A 64-bit version of MS Office or the Access Runtime "
                   L"is installed. This program requires the 32-bit version of Office or the Access Runtime. Program "
                   L"installation cannot proceed and will now end.");
    case 4:
        OfficeStop(s, s.FillLangText(LangString::Needs64BitOffice, name, L""),
                   L"64-bit " + name + L" is required, but a 32-bit version of Office or Acccess Runtime is installed.",
                   L"This program requires 64-bit " + name + L". A 32-bit version of MS Office or the Access Runtime "
                   L"is installed. This program requires the 64-bit version of Office or the Access Runtime. Program "
                   L"installation cannot proceed and will now end.");
    case 5: {
        const std::wstring message =
            s.LangText(LangString::OfficeServicePackRequired) + L" " +
            s.FillLangText(LangString::OfficeServicePackLevel, block.ServicePackOffice, block.ServicePackLevel);
        s.PendingMessage = message;
        session::ReportPendingMessage(s,
                                      L"A Microsoft Office Service Pack is required to install. Microsoft Office " +
                                          block.ServicePackOffice + L" SP " + block.ServicePackLevel +
                                          L" or greater is required.",
                                      message, StopTitle(s));
        if (s.RunMode != 2)
            OpenWebPage(launcher, s.ProvidedUrlAccessWebRoot + L"/" + block.ServicePackPage, s.TempFolder, false);
        session::WriteAbortLog(s, L"A Microsoft Office Service Pack is required to install. Service Pack " +
                                      block.ServicePackLevel + L" or higher of Office " + block.ServicePackOffice +
                                      L" is required. Program installation cannot proceed and will now end.");
        session::ExitWith(s, base::kExitComponentMissing);
    }
    default: return;
    }
}

// The Access version a checker command asks for with "/VERSION:".
std::wstring CommandVersion(const CustomPrerequisite& block) {
    if (block.RunCheckExe.empty()) return {};
    const std::wstring& command = block.RunCheckExe.front();
    const std::size_t at = base::FindNoCase(command, L"/VERSION:");
    if (at == std::wstring::npos) return {};
    const std::size_t from = at + 9;
    return base::TrimmedCopy(std::wstring_view(command).substr(from, command.find(L'/', from) - from));
}

}  // namespace

void StandardStop(session::Session& s, const std::wstring& name) {
    s.PendingMessage = s.LangText(LangString::ComputerMustHave) + L"\r\n" + name;
    session::ReportPendingMessage(s, name + L" is required but has not been installed on this system.",
                                  s.PendingMessage, StopTitle(s));
    session::WriteAbortLog(s, L"A required component, " + name +
                                  L", does not exist on the machine. Therefore program installation cannot proceed "
                                  L"and will now end.");
    session::ExitWith(s, base::kExitComponentMissing);
}

void PrepareRequirement(session::Session& s, machine::ProgramLauncher& launcher, int index) {
    CustomPrerequisite& block = s.CustomPrerequisites.at(index - 1);
    OfficeStops(s, launcher, block);
    if (block.ActionToTake == kActionStop) return;
    s.RequirementName = block.Name;
    s.RequirementAction = block.ActionToTake;
    s.RequirementLongerWait = block.IuLongerWait;
    s.RequirementWebPage = block.WebPage;
    s.RequirementWebPage64 = block.WebPage64;

    const bool office = IsOfficeChecker(block);
    std::wstring iuName = block.IuName, iuName64 = block.IuName64, servicePack;
    if (office) {
        const std::wstring requested = CommandVersion(block);
        std::wstring version = base::TrimmedCopy(block.CheckerAccessVersion);
        if (version.empty()) version = requested;
        else if (base::EqualsNoCase(version, L"2010SP1A")) version = L"2010SP1";
        else if (base::EqualsNoCase(version, L"2010SP2A")) version = L"2010SP2";
        else if (base::EqualsNoCase(version, L"2010SP1B")) version = L"2010", servicePack = L"2010SP1";
        else if (base::EqualsNoCase(version, L"2010SP2B")) version = L"2010", servicePack = L"2010SP2";
        s.RequiredAccessVersion = block.ActionToTake == kActionInstallers ? requested : version;
        if (base::ContainsNoCase(iuName, L"KVX SETUP")) iuName = L"ACCESS" + version;
        if (base::ContainsNoCase(iuName64, L"KVX SETUP")) iuName64 = L"ACCESS" + version + L"-64";
    }
    s.RequirementListUrl = base::ContainsNoCase(block.IuFile, L"KVX SETUP")
                               ? (office ? s.ProvidedUrlAccess : s.ProvidedUrlMain)
                               : block.IuFile;
    const std::wstring& root = office ? s.ProvidedUrlAccessWebRoot : s.ProvidedUrlWebRoot;
    const auto lower = [](const std::wstring& text) {
        std::wstring out = base::TrimmedCopy(text);
        for (wchar_t& c : out) c = static_cast<wchar_t>(::towlower(c));
        return out;
    };
    if (base::ContainsNoCase(block.WebPage, L"KVX SETUP") && !iuName.empty())
        s.RequirementWebPage = root + L"/req" + lower(iuName) + L".html";
    if (base::ContainsNoCase(block.WebPage64, L"KVX SETUP")) {
        if (!iuName64.empty()) s.RequirementWebPage64 = root + L"/req" + lower(iuName64) + L".html";
        else if (!iuName.empty()) s.RequirementWebPage64 = root + L"/req" + lower(iuName) + L"-64.html";
    }
    s.RequirementDownloads = s.os.OsIs64Bit && !iuName64.empty() ? iuName64 : iuName;
    s.RequirementIndex = index;

    if (s.os.OsIs64Bit && !block.WebPage64.empty() && iuName64.empty()) s.RequirementAction = kActionWebPage;
    if (!s.IsAdmin && s.AllowNonAdmin == 1 && s.os.OsMajor < 6) s.RequirementAction = kActionWebPage;
    if (iuName.empty() || block.IuFile.empty()) {
        if (!block.WebPage.empty()) s.RequirementAction = kActionWebPage;
        else if (block.ActionToTake != kActionInstallers) StandardStop(s, block.Name);
    }
    if (office && block.CheckerExitCode == base::kExitDefinitionError && !iuName.empty()) {
        s.RequirementDownloads = servicePack.empty() ? iuName : iuName + L" /DL:ACCESS" + servicePack;
        s.RequirementWebPage64.clear();
    } else if (office && block.CheckerExitCode == base::kExitInstallError && !iuName64.empty()) {
        s.RequirementDownloads = servicePack.empty() ? iuName64 : iuName64 + L" /DL:ACCESS" + servicePack + L"-64";
    }
    if (block.ActionToTake == kActionInstallers) s.RequirementAction = kActionInstallers;
}

void ShowRequirementDialog(session::Session& s, machine::ProgramLauncher& launcher, RequirementDialog& dialog) {
    CheckAdminForRequirement(s);
    const ConnectionState connection = GetConnectionState();
    const bool helper = base::FileExistsPlain(base::JoinPath(s.TempFolder, L"KVXIU.exe"));
    RequirementOffer offer;
    offer.action = SettleRequirementAction(s.RequirementAction, connection.connected, connection.type, helper);
    offer.showShield = (offer.action == kActionHelper || offer.action == kActionInstallers) && s.os.OsMajor >= 6 &&
                       InstallNeedsElevation(s);
    // Nobody sees a silent run: what the install button would start runs at
    // once, and a web page, which needs a person, ends the run.
    if (s.RunMode == 2) {
        if (offer.action == kActionInstallers) InstallWithInstallers(s, launcher);
        else if (offer.action == kActionHelper) InstallWithHelper(s, launcher);
        else FollowWebPagePath(s, launcher);
        return;
    }
    dialog.Show(s, offer);
}

void HandleFailedPrerequisites(session::Session& s, machine::ProgramLauncher& launcher, RequirementDialog& dialog) {
    s.RequiredAccessVersion.clear();
    for (std::size_t j = 0; j < s.CustomPrerequisites.size(); ++j) {
        if (!s.CustomPrerequisites[j].Failed) continue;
        const int index = static_cast<int>(j) + 1;
        PrepareRequirement(s, launcher, index);
        CustomPrerequisite& block = s.CustomPrerequisites[j];
        if (block.ActionToTake == kActionInstallers) {
            if (IsOfficeChecker(block)) {
                if (block.CheckerExitCode == base::kExitDefinitionError && !block.RunFile.empty()) {
                    s.RequirementRunList = block.RunFile;
                    block.RunFile64.clear();
                } else if (block.CheckerExitCode == base::kExitInstallError) {
                    if (!block.RunFile64.empty()) block.RunFile = block.RunFile64;
                    if (!block.RunFile.empty()) s.RequirementRunList = block.RunFile;
                }
            } else {
                if (s.os.OsIs64Bit && !block.RunFile64.empty()) block.RunFile = block.RunFile64;
                if (!block.RunFile.empty()) s.RequirementRunList = block.RunFile;
            }
        }
        // Components this one needs come first: their installers and download
        // names go in front of its own, or they are handled on their own.
        const std::size_t followed = std::min(block.Requires.size(), kRequiresFollowed);
        for (std::size_t r = 0; r < followed; ++r) {
            const std::wstring required = s.CustomPrerequisites[j].Requires[r];
            if (base::Trim(required).empty()) break;
            for (std::size_t i = 0; i < s.CustomPrerequisites.size(); ++i) {
                CustomPrerequisite& other = s.CustomPrerequisites[i];
                if (!other.Failed || !base::EqualsNoCase(base::Trim(other.Name), base::Trim(required))) continue;
                const auto handleAlone = [&](bool withRunList) {
                    const int savedAction = s.RequirementAction;
                    const std::wstring savedDownloads = s.RequirementDownloads, savedRunList = s.RequirementRunList;
                    PrepareRequirement(s, launcher, static_cast<int>(i) + 1);
                    if (withRunList) s.RequirementRunList = other.RunFile;
                    ShowRequirementDialog(s, launcher, dialog);
                    PrepareRequirement(s, launcher, index);
                    s.RequirementAction = savedAction;
                    s.RequirementDownloads = savedDownloads;
                    s.RequirementRunList = savedRunList;
                };
                if (other.ActionToTake == kActionInstallers && !other.RunFile.empty()) {
                    if (s.RequirementAction == kActionInstallers) {
                        s.RequirementRunList = s.RequirementRunList.empty() ? other.RunFile
                                                                            : other.RunFile + L"<RUN>" + s.RequirementRunList;
                        if (other.RunFileNow) s.CustomPrerequisites[j].RunFileNow = true;
                    } else {
                        handleAlone(true);
                    }
                } else if (other.ActionToTake == kActionHelperOnLan || other.ActionToTake == kActionHelper) {
                    if (!other.IuName.empty() && !other.IuFile.empty()) {
                        if (s.RequirementAction == kActionHelperOnLan || s.RequirementAction == kActionHelper) {
                            const std::wstring name =
                                s.os.OsIs64Bit && !other.IuName64.empty() ? other.IuName64 : other.IuName;
                            s.RequirementDownloads = name + L" /DL:" + s.RequirementDownloads;
                        } else {
                            handleAlone(false);
                        }
                    }
                } else if (other.ActionToTake == kActionWebPage) {
                    handleAlone(false);
                } else if (other.ActionToTake == kActionStop) {
                    StandardStop(s, other.Name);
                }
                other.Failed = false;
            }
        }
        CustomPrerequisite& current = s.CustomPrerequisites[j];
        if (current.ActionToTake != kActionInstallers && s.RequirementAction == kActionWebPage &&
            current.WebPage.empty())
            StandardStop(s, current.Name);
        if (current.ActionToTake == kActionInstallers && !current.RunFile.empty()) {
            if (current.RunFileNow) {
                ShowRequirementDialog(s, launcher, dialog);
                s.RequirementRunList.clear();
                current.RunFile.clear();
            } else {
                current.RunFile = s.RequirementRunList;
            }
            continue;
        }
        if (current.ActionToTake == kActionStop) StandardStop(s, current.Name);
        ShowRequirementDialog(s, launcher, dialog);
    }
}

}  // namespace prerequisites
