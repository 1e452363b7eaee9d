// The item parser's messages to the package author, as the program shows them.
#pragma once

namespace definition {

inline constexpr wchar_t kWildcardSystemFileMessage[] =
    L"KVXset.dat error: You cannot use multi-file copy lines (i.e. *.*) with files going into "
    L"the System folder.  You must list any System files one by one.";

inline constexpr wchar_t kKeepStatementsMessage[] =
    L"KVXset.dat error: You either specified too many KEEP: statements or tried to use a "
    L"*.something wildcard on a KEEP: item in <UNINSTALLFILES>. You are limited to 10 files to "
    L"not be uninstalled and you cannot use wildcards on any such statements.";

inline constexpr wchar_t kMissingValuesMessage[] =
    L"Setup Error: The Setup definition file is missing some of the values it needs. Setup "
    L"aborted.";

// Shown in every run mode; the statement is dropped and parsing goes on.
inline constexpr wchar_t kIncompleteSetKeyValueMessage[] =
    L"Install Error: One of the registry statements does not have a <VALUE> statement or does "
    L"not have a <TO> statement. Both of these are required. If you want to set the value data "
    L"of a value to nothing, then leave the text after the <TO> statement blank. Installation "
    L"will now continue.";

inline constexpr wchar_t kMixedLinkScopeMessage[] =
    L"ERROR: You currently have specified both ALL and USER shortcut/link locations. This is not "
    L"recommended - you should pick one or the other. Normally Setup will allow a mixture "
    L"(though not recommended) but because you have specified the SHOWLINKCHANGEOPTION:1 "
    L"setting, you cannot continue. Setup will now end.";

inline constexpr wchar_t kNoLinkScopeKeywordMessage[] =
    L"ERROR: You specified to use the SHOWLINKCHANGEOPTION:1, but in order for this to work, you "
    L"must have at least 1 shortcut/link location that uses one of the built-in keywords "
    L"(DesktopALL, DesktopUser, ProgramsALL, etc.) Setup will now end.";

// A shortcut is made as its location's folder + "\" + name: a name (or a
// subfolder after a location keyword) with "..", a drive, a leading
// backslash or a forward slash would put it anywhere on the computer.
inline constexpr wchar_t kShortcutLeavesFolderMessage[] =
    L"KVXset.dat error: A shortcut in <LINKS> leads out of its folder. Its <NAME> and the subfolder after "
    L"its location keyword may not hold \"..\", a drive, a leading backslash or a forward slash.";

}  // namespace definition
