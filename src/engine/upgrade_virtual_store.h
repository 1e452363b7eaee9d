// A program that ran without administrator rights and wrote to its own
// folder below Program Files wrote, on Windows Vista and later, into the
// user's VirtualStore instead; the copy it reads back is that one.  An
// upgrade item whose file is there carries that copy, not the untouched
// one in the program folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct VirtualStorePlaces {
    std::wstring oldFolder;           // the installed version's folder
    std::wstring programFiles;        // the Program Files folder it lies in
    std::vector<std::wstring> roots;  // "...\VirtualStore\Program Files", then the "(x86)" one
    std::function<bool(const std::wstring&)> exists;
};

// The item's source in the first root that holds it (for a pattern source,
// the folder it names), with its "<RECURSIVE>" mark; nothing when the
// source does not lie in the old folder below Program Files or no root
// holds it.  The whole path below Program Files is mirrored there, however
// deep the old folder lies.
std::optional<std::wstring> VirtualStoreSource(const std::wstring& source, const VirtualStorePlaces& places);

// The roots of the user's VirtualStore (its local application data folder
// given) that exist: "Program Files" first, then "Program Files (x86)".
std::vector<std::wstring> VirtualStoreRoots(const std::wstring& localAppData);

}  // namespace engine
