// The rules of the registry statements that need no registry: which hive a
// key path names, the levels a new key adds, when a conditional value is
// written, and which line of a data file gives the data (the undo lines are the
// journal's stored form).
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

}  // namespace engine
