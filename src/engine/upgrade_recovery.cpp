/*
 * Handles the user files that an upgrade of this product left in its temporary area, both at the
 * start of a run and during a rollback. Each entry point first checks that the area belongs to
 * this product, then asks OldVersionRemovedFor whether the old version is already gone. If it is,
 * the files stay where they are for a later step to carry forward. If it is not,
 * RestoreUpgradeItems puts them back where they came from. A failed restore at start-up ends the
 * run with kExitUpgradeReversalCrashed, while a failed restore during rollback only tells the
 * user. CarriedFilesStayIn answers the same question as the rollback but changes nothing.
 */
#include "engine/upgrade_recovery.h"

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/text.h"
#include "engine/upgrade_carry.h"
#include "engine/upgrade_forward.h"

namespace engine {

namespace {

// The area counts as this product's only when the folder exists and its recorded product is not
// empty. That product must also equal ProgramName plus VersionSuffix, ignoring case: "App" with "
// 2" matches a recorded "APP 2".
bool AreaOfThisProduct(RunState& s, const std::wstring& folder) {
    if (!base::FolderExists(folder)) return false;
    const std::wstring product = UpgradeTempProduct(s, folder);
    return !product.empty() && base::EqualsNoCase(product, s.ProgramName + s.VersionSuffix);
}

// Shared by the start-up failure message and the rollback failure notice, so the user is always
// told the folder and how to restore the files by hand.
std::wstring StillThere(const std::wstring& folder) {
    return L"You may still have data in an intermediate state located at: " + folder +
           L". Inside that folder are numbered files - consult the 'upgfilelist.dat' file (Open in Notepad) in the "
           L"folder to determine the original filename/location of the file(s) and manually restore to avoid losing "
           L"data!";
}

}  // namespace

void RecoverFailedUpgrade(RunState& s) {
    const std::wstring folder = UpgradeTempFolder(s);
    if (!AreaOfThisProduct(s, folder)) return;
    // Past the old version's removal there is nothing to go back to.
    if (OldVersionRemovedFor(s.files, folder)) {
        // When the takeover yields a note, the old version's registry lines are kept for this run.
        // When it yields nothing, OldRegistryLines is left as it was. Either way no restore is
        // attempted.
        if (const auto note =
                TakeOverInterruptedUpgrade(s.files, folder, s.ProgramName + s.VersionSuffix, s.run.upgrade, s.LogNotes))
            s.OldRegistryLines = note->oldRegistryLines;
        return;
    }
    s.LogNotes.push_back(L" - A previous upgrade of this product failed and left user files in " + folder +
                         L"; restoring them to their original location");
    s.notices.Tell(L"Important: A previous upgrade installation failed but left behind some important data in an "
                   L"intermediate state.  When you click OK, Setup is going to try to restore that data to its "
                   L"original location. This may take anywhere from a few seconds to several minutes - please be "
                   L"patient!");
    if (RestoreUpgradeItems(s, folder, true)) {
        s.LogNotes.push_back(L" - The attempted upgrade reversal has completed successfully.");
        s.notices.Tell(L"The attempted upgrade reversal has completed successfully. When you click OK, Setup will continue.");
        return;
    }
    // PendingMessage is set in every mode. A silent run records the longer text instead of showing
    // it.
    s.PendingMessage = L"The attempted upgrade reversal was NOT successful or was only partially successful.  " +
                       StillThere(folder) + L" When you click OK, Setup will end.";
    if (s.RunMode == definition::RunMode::Silent) {
        s.notices.RecordSilent(L"Important: A previous upgrade installation failed but left behind some important "
                               L"data in an intermediate state.  An attempted reversal was NOT successful or was only "
                               L"partially successful.  " + StillThere(folder),
                               L"");
    } else {
        // Shown even in a passive run: the user must know where the files are.
        s.notices.Show(s.PendingMessage, L"");
    }
    // The user's files are not where they belong: no success code for a
    // caller to take as "done".
    s.notices.End(base::kExitUpgradeReversalCrashed);
}

// An empty TempFolder returns empty before any area path is formed. A folder is returned only when
// the area is this product's and the old version is gone.
std::wstring CarriedFilesStayIn(RunState& s) {
    if (s.TempFolder.empty()) return {};
    const std::wstring folder = UpgradeTempFolder(s);
    return AreaOfThisProduct(s, folder) && OldVersionRemovedFor(s.files, folder) ? folder : std::wstring();
}

void ReverseUpgradeOnRollback(RunState& s) {
    const std::wstring folder = UpgradeTempFolder(s);
    if (!AreaOfThisProduct(s, folder)) return;
    if (OldVersionRemovedFor(s.files, folder)) {
        s.log.WriteEvent(L" - The OLD version was already removed: the user files stay in " + folder +
                         L" until this setup is started again, which carries them to the NEW version");
        // Told with the failure itself, in the one notice that ends the run.
        s.run.upgrade.keptForNextRun =
            L"The previous version was already removed when this installation failed. Your files from it are kept in " +
            folder + L". Start this setup again to complete the installation; it will put them in place.";
        return;
    }
    // A successful restore returns without a notice. A failed one only tells the user and leaves
    // ending the run to the rollback, unlike RecoverFailedUpgrade.
    if (RestoreUpgradeItems(s, folder, true)) return;
    s.notices.Tell(L"The attempted upgrade reversal was NOT successful or was only partially successful.  " +
                   StillThere(folder) + L" When you click OK, Setup will end.");
}

}  // namespace engine
