// The text forms in which changes are stored: the lines of the uninstall
// definition file's file list, a backup folder's index, the post-restart
// registration list and the registry undo lines.  Each form has exactly one
// writer and one reader, here, used by the setup, its rollback and the
// uninstaller alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/change.h"

namespace journal {

// A file line: the path, and for a library its bitness and registration
// marks ("<64BIT>"/"<32BIT>", "<YESREG>"/"<NOREG>").
std::wstring FileLine(const Change& change);
// The reverse; a path led by its bitness mark (a system-folder file named by
// its bitness in the definition) is read as that path.  Markers are
// recognised without regard to case.
Change ParseFileLine(std::wstring_view line);

// A backup index line: the backup's name in its folder, "<TO>", the path it
// was taken from, and "<64BIT>" for a 64-bit library.
std::wstring BackupIndexLine(std::wstring_view backupName, std::wstring_view originalPath, bool is64);
struct BackupIndexEntry {
    std::wstring backupName;
    std::wstring originalPath;
};
// Lines without "<TO>" or without a backup name are skipped.
std::vector<BackupIndexEntry> ParseBackupIndex(std::wstring_view text);

// The post-restart registration list ("KVXregisf.dat" in the in-use
// folder): the in-use folders' base, the program's id, then a file line for
// each staged library, with the marks of the file list.
struct RegistrationList {
    std::wstring inUseBase;
    std::wstring programId;
    std::vector<Change> files;  // lines without a path are left out
};
// A staged library's line; the two leading lines are written as they are.
std::wstring RegistrationListLine(std::wstring_view target, bool is64, bool registered);
// Nothing when the list lacks its two leading lines.
std::optional<RegistrationList> ParseRegistrationList(std::wstring_view text);

// Registry undo lines, each with the view marker of the view its change was
// made in (64 or 32; 0 writes none, and the uninstaller then uses the
// installation's own view) and the key path as its statement wrote it.
std::wstring ViewMarker(int viewWidth);
std::wstring UndoDeleteValue(int viewWidth, std::wstring_view key, std::wstring_view name);
// Text ending in a blank or holding a line break is written as the bytes of
// a REG_SZ value ("<TYPE>HEX(1)"), which reads back whole.
inline constexpr unsigned long kRegSz = 1;
std::wstring UndoSetValue(int viewWidth, std::wstring_view key, std::wstring_view name, std::wstring_view data,
                          bool dword);
// A value whose data a text line cannot carry (binary, multi-string, a
// string with a line break, or any type but REG_SZ and REG_DWORD) is given
// back byte for byte: hexadecimal digits and "<TYPE>HEX(" + type + ")".
std::wstring UndoSetRawValue(int viewWidth, std::wstring_view key, std::wstring_view name, unsigned long type,
                             const std::vector<unsigned char>& bytes);
std::wstring UndoCreateKey(int viewWidth, std::wstring_view key);
std::wstring UndoDeleteKey(int viewWidth, std::wstring_view key);

struct UndoLine {
    enum class Kind { DeleteValue, SetValue, CreateKey, DeleteKey } kind = Kind::DeleteKey;
    int view = 0;          // 64, 32 or 0 (no marker)
    std::wstring hive;     // "HKEY_LOCAL_MACHINE", ...
    std::wstring subkey;   // below the hive
    std::wstring valueName;
    std::wstring data;
    bool dword = false;
    std::optional<unsigned long> rawType;  // "<TYPE>HEX(n)"
};
// The bytes of "<TYPE>HEX(n)" data; nothing for an odd count or a non-digit.
std::optional<std::vector<unsigned char>> BytesFromHex(std::wstring_view hex);
// Older records put the view marker in front of the keyword; both read alike.
// Nothing for a line of no known kind, or whose "<TYPE>HEX(n)" has no byte
// string or a type that is no 32-bit number.
std::optional<UndoLine> ParseUndoLine(std::wstring_view line);

}  // namespace journal
