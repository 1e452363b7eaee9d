/*
 * Builds the run's Add/Remove Programs entry. GatherFacts copies what the run knows into the facts
 * from which records::AddRemoveProgramsValues makes the values. WriteAddRemoveProgramsEntry then
 * records the undo line, creates the uninstall key and writes each value into it.
 */
#include "engine/add_remove_programs_entry.h"

#include "base/handles.h"
#include "base/text.h"
#include "engine/driver_phases.h"
#include "records/add_remove_programs.h"

namespace engine {

using records::ArpFacts;
using records::ArpValue;

namespace {

// Plain copies from the run state, except the patch flag, which comes from phases::IsPatch, and
// the install date, which is taken from the local clock at the moment of the call.
ArpFacts GatherFacts(const RunState& s) {
    ArpFacts f;
    f.programName = s.ProgramName;
    f.versionSuffix = s.VersionSuffix;
    f.patch = phases::IsPatch(s);
    f.patchedDisplayName = s.old.displayName;
    f.uninstallerPath = s.UninstallerPath;
    f.definitionPath = s.UninstallDefinitionPath;
    f.icon = s.ArpIcon;
    f.openProgram = s.OpenProgram;
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // The date is eight zero-padded digits: four for the year, then two for the month and two for
    // the day. Sixteen characters hold them and the terminator.
    wchar_t date[16] = {};
    ::wsprintfW(date, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    f.installDate = date;
    f.publisher = s.items.Publisher;
    f.publisherUrl = s.items.PublisherUrl;
    f.supportUrl = s.items.SupportUrl;
    f.installedSizeKb = s.run.filesDone.installedSizeKb;
    f.programFolder = s.InstallFolder;
    f.installMode = s.UsedInstallMode;
    f.installUser = s.ProcessAccountName;
    f.loggedOnUser = s.LoggedOnUserName;
    return f;
}

// A REG_DWORD value writes its number's four bytes. Any other type writes the text with its
// terminating null counted, so five characters make twelve bytes.
LONG SetValue(HKEY key, const ArpValue& value) {
    if (value.type == REG_DWORD) {
        return ::RegSetValueExW(key, value.name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.number),
                                sizeof value.number);
    }
    const DWORD bytes = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key, value.name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.text.c_str()),
                            bytes);
}

}  // namespace

void WriteAddRemoveProgramsEntry(RunState& s) {
    if (s.UninstallerExeName.empty()) return;
    // Scope 2 writes under HKEY_CURRENT_USER; any other scope writes under HKEY_LOCAL_MACHINE.
    const bool perUser = s.InstallScope == 2;
    const std::wstring keyName = records::AddRemoveProgramsKeyName(s.ProgramName, s.VersionSuffix);
    const std::wstring subkey = std::wstring(records::kUninstallKeyPath) + L"\\" + keyName;
    // Recorded first: an entry half written is still taken away again.
    const journal::Journal::Id record =
        s.journal.Record({journal::ChangeKind::RegistryUndo, {}, records::AddRemoveProgramsUndoLine(perUser, keyName)});
    base::RegKey key;
    if (::RegCreateKeyExW(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr,
                          REG_OPTION_NON_VOLATILE, s.RegistryAccess.write, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS) {
        // No key was made, so the undo line would have nothing to take away.
        s.journal.Retract(record);
        return;
    }
    // Each value's result is ignored, so one failed value does not stop the rest.
    for (const ArpValue& value : records::AddRemoveProgramsValues(GatherFacts(s))) SetValue(key.get(), value);
}

}  // namespace engine
