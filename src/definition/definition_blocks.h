// Records of the multi-line blocks and item lines of <PREREQUISITES> and
// <MISCELLANEOUS>.  Field names follow the keys that fill them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace definition {

// One "REGISTRY:" line of a custom prerequisite.  The parts are kept exactly
// as written between the markers; a part that was not written is empty
// (nullopt), which is not the same as an empty value name (the key's
// default value, written "(DEFAULT)").
struct RegistryCheck {
    std::wstring Key;
    std::optional<std::wstring> ValueName;
    std::wstring Type;  // "STRING" when a value name is given without "<TYPE>"
    std::optional<std::wstring> ExpectedValue;
};

// A "CUSTOMPREREQUISITE:" block.
struct CustomPrerequisite {
    static constexpr std::size_t kMaxListEntries = 20;

    std::wstring Name;
    std::int16_t SpecialFlag = 0;
    std::wstring NoInstallOs;
    std::int16_t ModeToUse = 0;
    std::vector<std::wstring> RunCheckExe;
    std::vector<std::wstring> Requires;
    std::vector<std::wstring> Files;
    std::int16_t RegistryView = 0;
    std::int16_t SysFolderMode = 1;
    std::vector<RegistryCheck> RegistryChecks;
    std::int16_t ActionToTake = 0;
    std::wstring IuName;
    std::wstring IuName64;
    std::wstring IuFile;
    bool IuLongerWait = false;
    std::wstring RunFile;
    std::wstring RunFile64;
    bool RunFileNow = false;
    std::wstring WebPage;
    std::wstring WebPage64;

    // Evaluation result, not read from the definition: the lines that
    // describe each check, kept until the log header has written them.
    std::vector<std::wstring> ResultText;
    bool Failed = false;
    std::int32_t CheckerExitCode = 0;  // of the block's first checker program
    // What an Office/Access checker reported about a failure: the version it
    // saw, and the service pack that is missing with its web page's name.
    std::wstring CheckerAccessVersion, ServicePackOffice, ServicePackLevel, ServicePackPage;
};

// Who a task item applies to, and in whose context a non-administrator run
// carries it out.
enum TaskTarget : std::int16_t { kTaskAll = 0, kTaskAdmin = 1, kTaskNonAdmin = 2 };

// A "TASKSCHEDULERITEM:" block.
struct TaskItem {
    std::wstring Name;        // the action: "CREATE", "DELETE", "RUN", "UNINSTALLCREATE", ...
    std::wstring Definition;  // the block's lines, trimmed, each followed by CR LF
    std::int16_t AppliesTo = kTaskAll;
    std::int16_t NaDoWhere = kTaskAll;
};

// An "ACLITEM:" block.
struct PermissionItem {
    std::wstring Name;
    std::wstring When;
    std::wstring AppliesTo;
    std::wstring Mode;
    std::wstring Permission;
    std::wstring Object;  // without a trailing backslash
    std::wstring CustomLine;
};

// A "MODIFYRIGHTS:" line.
struct AccountRightItem {
    std::wstring Account;
    bool Add = false;
    std::wstring Rights;
    bool NoUninstall = false;
};

// A "FILETYPEASSOCIATE:" line.
struct FileTypeAssociation {
    std::wstring Extension;  // always holds a "."
    std::wstring Program;
    std::wstring Icon;
    bool UserChoice = false;
};

}  // namespace definition
