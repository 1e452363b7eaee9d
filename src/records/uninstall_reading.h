// What the uninstaller reads: its command line, the uninstall definition
// file's sections, and the registry undo lines.  Pure functions, so the
// uninstaller's understanding of the records is tested beside the writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

struct UninstallerCommand {
    std::wstring definitionPath;  // quoted or not on the command line
    bool automatic = false;       // "/AUTO"
    bool noQuestions = false;     // "/NS"
    bool keepRegistry = false;    // "/NR"
    std::wstring procRegFolder;   // "/PROCREG:" + folder
    // The uninstaller's own clean-up copy: wait for this process to end,
    // then delete the paths that follow (files first, folders when empty).
    unsigned long cleanupAfterProcess = 0;
    std::vector<std::wstring> cleanupPaths;
};

// The arguments after the program's own name.
UninstallerCommand ParseUninstallerCommand(std::wstring_view arguments);

// One line of <UNINSTALLFILES>: the path and the markers file installation
// appended ("<64BIT>"/"<32BIT>", "<YESREG>"/"<NOREG>").
struct UninstallFileEntry {
    std::wstring path;
    bool is64Bit = false;
    bool registered = false;  // "<YESREG>": unregister, and a shared library
};

struct InstalledRecord {
    std::wstring name;
    std::wstring version;
    std::wstring installedPath;
    bool removeProgramFolder = false;
    int mode64 = 0;
    std::wstring languageName;
    int overwriteBackupFolder = 0;  // "OVFOLDERNUM:": OverwriteFileBackups\<n> holds the originals
    bool shellRefresh = false;      // "UNINSTALLSHELLREFRESH:" non-zero: tell the shell afterwards
    std::wstring openUrl;           // "OPENURLUNINSTALL:": a web page shown after the removal
    std::vector<UninstallFileEntry> files;     // a path may end in a pattern ("*.log")
    std::vector<std::wstring> keptFiles;       // "KEEP:" lines: never removed, not even by a pattern
    std::vector<std::wstring> createdFolders;  // after "--SETUPCREATEDFOLDERSFLAG--", deepest first
    std::vector<std::wstring> registryLines;
    std::vector<std::wstring> runPrograms;
    std::vector<std::wstring> parentFolders;
    std::vector<std::wstring> notHandled;  // account rights, tasks, permissions: left in place
};

// Nothing when the text has no <PROGRAMINFO> section with a name.
std::optional<InstalledRecord> ParseInstalledRecord(std::wstring_view text);

// One line of a backup folder's "ovindex.dat": the backup's name in the
// folder and the path it was taken from.
struct BackupIndexLine {
    std::wstring backupName;
    std::wstring originalPath;
};
std::vector<BackupIndexLine> ParseBackupIndex(std::wstring_view text);

struct UndoLine {
    enum class Kind { DeleteValue, SetValue, CreateKey, DeleteKey } kind = Kind::DeleteKey;
    int view = 0;          // 64, 32 or 0 (no marker)
    std::wstring hive;     // "HKEY_LOCAL_MACHINE", ...
    std::wstring subkey;   // below the hive
    std::wstring valueName;
    std::wstring data;
    bool dword = false;
    // "<TYPE>HEX(n)": the data are the value's bytes as hexadecimal digits
    // and n its registry type (a value no text line can carry).
    std::optional<unsigned long> rawType;
};

// The bytes of "<TYPE>HEX(n)" data; nothing for an odd count or a non-digit.
std::optional<std::vector<unsigned char>> BytesFromHex(std::wstring_view hex);

std::optional<UndoLine> ParseUndoLine(std::wstring_view line);

}  // namespace records
