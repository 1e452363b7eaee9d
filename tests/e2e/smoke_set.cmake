# Read by ctest after the end-to-end tests are listed: the smoke set, a few
# cases that together start every kind of run the program has, for the inner
# loop (scripts/test.sh --quick, or ctest -L smoke).  A case renamed or gone
# stops ctest here rather than leaving the set smaller without a word.
set(smoke_cases
    SamplePackage.SilentInstallAndTheUninstallerRemovesIt
    Wizard.InstallsAsAPersonWould
    FileInstall.FailingThirdFileRollsBackToTheExactPreviousState
    AuthorMistakes.SetupRefusesEveryLineItWouldSkipBeforeAnythingChanges
    InstalledVersions.AnUpgradeCarriesTheUsersDataAndReplacesTheOldVersion
    InstalledVersions.APatchAppliesToItsProgramAndNeverReportsSuccessWithoutOne
    Bundle.SampleInstallsSilentlyFromOneFileAndItsProgramStartsThroughTheHandOff
    RoundTrip.UninstallStringWithAutoTakesBackFilesFoldersValuesShortcutsAndTheEntry)

# Before e2e_tests is built its discovery lists nothing to check against.
if(DEFINED e2e_tests_TESTS)
    foreach(case IN LISTS smoke_cases)
        list(FIND e2e_tests_TESTS "${case}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "The smoke set names ${case}, which e2e_tests does not have")
        endif()
        set_tests_properties("${case}" PROPERTIES LABELS "e2e;smoke")
    endforeach()
endif()
