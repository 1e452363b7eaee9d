// The rules of the registry statements that need no registry: which hive a
// key path names, the levels a new key adds, when a conditional value is
// written, which line of a data file gives the data, and the undo lines the
// uninstaller reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Hive { LocalMachine, CurrentUser, ClassesRoot, Users };

struct HiveSplit {
    Hive hive = Hive::LocalMachine;
    std::wstring hiveName;  // empty when the path names no hive
    std::wstring subkey;
};

// The first hive name the path contains (ignoring case) and the text after
// it and its backslash; a path that names none is a key of
// HKEY_LOCAL_MACHINE as a whole.
HiveSplit SplitHive(std::wstring_view keyPath);

// Every prefix of the subkey that ends before a backslash, then the whole
// subkey: "A\B\C" gives "A", "A\B", "A\B\C".
std::vector<std::wstring> KeyLevels(std::wstring_view subkey);

// The parent path and the last name of a subkey; without a backslash the
// parent is empty (the hive itself).
std::pair<std::wstring, std::wstring> SplitLastName(std::wstring_view subkey);

// A 32-bit number as the definition writes one: decimal, optionally signed,
// from -2147483648 to 4294967295; nothing for any other text.
std::optional<std::uint32_t> ParseDword(std::wstring_view text);

// Line `lineNumber` (from 1) of a text, trimmed; nothing when the text has
// fewer lines.  Lines end at CR LF, CR or LF.
std::optional<std::wstring> DataLine(std::wstring_view text, int lineNumber);

// What the condition of a SETKEYVALUE: statement is compared with.
struct ConditionCheck {
    std::wstring condition;
    bool isDword = false;
    std::optional<std::wstring> current;  // the value's data, nothing when missing or unreadable
    std::wstring oldInstallFolder;        // empty when no earlier installation is known
};
struct ConditionResult {
    bool holds = false;
    bool badNumber = false;  // a DWORD condition that is no number
};
ConditionResult EvaluateCondition(const ConditionCheck& check);

// Undo lines, each with the view marker of the view the statement ran in
// and the key path as the statement wrote it.
std::wstring ViewMarker(int viewWidth);
std::wstring UndoDeleteValue(int viewWidth, std::wstring_view key, std::wstring_view name);
std::wstring UndoSetValue(int viewWidth, std::wstring_view key, std::wstring_view name,
                          std::wstring_view data, bool dword);
// A value whose data a text line cannot carry (binary, multi-string, a
// string with a line break) is given back byte for byte: the data as
// hexadecimal digits, two per byte, and "<TYPE>HEX(" + registry type + ")".
std::wstring UndoSetRawValue(int viewWidth, std::wstring_view key, std::wstring_view name, unsigned long type,
                             const std::vector<unsigned char>& bytes);
std::wstring UndoCreateKey(int viewWidth, std::wstring_view key);
std::wstring UndoDeleteKey(int viewWidth, std::wstring_view key);

}  // namespace engine
