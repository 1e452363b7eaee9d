// The file phase's item kinds other than libraries and system files, and
// the helpers every kind uses.
#pragma once

#include <string>

#include "engine/file_phase_state.h"

namespace engine::files {

std::wstring FolderOf(const std::wstring& path);
std::wstring NameOf(const std::wstring& path);

// Items flagged acc32/acc64 need Microsoft Access of that bitness.
bool AccessViewAllows(RunState& s, const definition::FileItem& item);

// Before each item, and at the end of the phase: a previous item that
// switched 64-bit redirection away from the package's setting is undone.
// A switch that fails ends the installation.
void RestorePackageRedirection(PhaseState& st, bool atPhaseEnd);
// For a system file bound for the other system folder; fatal on failure.
void SwitchRedirectionForItem(PhaseState& st, bool turnOff);

// Makes the item's target folder when missing; false when that failed and
// the item's error mode makes it fatal (the error is kept in the session).
bool EnsureTargetFolder(PhaseState& st, const definition::FileItem& item, const std::wstring& folder);

void InstallUninstaller(PhaseState& st, const definition::FileItem& item);
void InstallPattern(PhaseState& st, const definition::FileItem& item);
void InstallSingleFile(PhaseState& st, definition::FileItem& item);

}  // namespace engine::files
