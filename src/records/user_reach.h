// What a per-user installation can have changed: its user's own registry
// hive and files outside the Windows folder and other users' profiles.  Its
// record sits where that user can write, so a line beyond that reach was
// not written by the installation, and the uninstaller (perhaps started by
// an administrator) does not obey it.
#pragma once

#include <string>

#include "journal/change.h"

namespace records {

class UserReach {
public:
    // The folders and the account of the user running this program.
    static UserReach OfThisUser();
    UserReach(std::wstring windowsFolder, std::wstring profilesFolder, std::wstring ownProfile, std::wstring ownSid);

    // Whether every path and key the change touches lies within the reach.
    bool Holds(const journal::Change& change) const;
    bool HoldsPath(const std::wstring& path) const;
    // A registry undo line: HKEY_CURRENT_USER, or the user's own key under
    // HKEY_USERS.  HKEY_CLASSES_ROOT writes through to the machine's classes.
    bool HoldsRegistryLine(const std::wstring& line) const;

private:
    std::wstring windows_, profiles_, ownProfile_, ownSid_;
};

}  // namespace records
