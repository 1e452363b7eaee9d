// The permission tool's command line, taken apart without touching the
// machine:
//
//   -on <object> -ot file|reg -actn ace -ace "n:<trustee>;p:<perms>;m:<mode>;s:y|n;w:dacl|sacl"
//   -on <object> -ot file|reg -actn setowner -ownr "n:<trustee>;s:y|n"
//   -on <object> -ot file|reg -actn setgroup -grp "n:<trustee>;s:y|n"
//   -on <object> -ot file|reg -actn list -lst "f:sddl;w:d,s,o,g" [-bckp <file>]
//   -on <any> -ot file -actn restore -bckp <file>
//   [-rec no|yes|cont|obj|cont_obj] [-log <file>]
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace setacl {

enum class ObjectType { File, Registry };
enum class Action { Ace, SetOwner, SetGroup, List, Restore };
enum class Recursion { None, Containers, Objects, Both };
enum class AceMode { Set, Grant, Deny, Revoke, AuditSuccess, AuditFailure };

struct Trustee {
    std::wstring name;  // an account name, or a SID text when sid is set
    bool sid = false;
};

struct AceSpec {
    Trustee trustee;
    std::vector<std::wstring> permissions;  // lower-case words
    AceMode mode = AceMode::Grant;
    bool sacl = false;  // the entry goes to the audit list
};

// Which parts of the security a listing or backup takes.
struct Parts {
    bool dacl = false, sacl = false, owner = false, group = false;
};

struct Command {
    std::wstring object;
    ObjectType type = ObjectType::File;
    Action action = Action::Ace;
    AceSpec ace;
    Trustee owner;  // setowner / setgroup
    Parts parts;
    Recursion recursion = Recursion::None;
    std::wstring backupFile;
    std::wstring logFile;
};

// The arguments as the shell split them (without the program's own name).
// Nothing when they do not make a command; `problem` then says why.
std::optional<Command> ParseCommand(const std::vector<std::wstring>& arguments, std::wstring& problem);

}  // namespace setacl
