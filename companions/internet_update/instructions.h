// What the setup tells the internet-update helper, on its command line or,
// when it starts the helper elevated, in "kvxiuinterproc.dat":
//   /URL:<requirement-links list> [/RMODE] /DL:<name>[ /DL:<name>...] [/DEV]
// and the requirement-links list the helper reads from that address, one
// component per line:
//   <name>|<installer address>|<installer arguments>[|sha256:<64 hex digits>]
// An installer fetched from the internet runs only when it can be trusted:
// fetched over https, or matching the digest its line gives.
// Blank lines and lines starting with ";" are ignored; names compare without
// regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace internet_update {

struct Instructions {
    std::wstring listAddress;
    std::vector<std::wstring> downloads;  // in the order they are to be installed
    bool fromFile = false;                // "/DEV": read them from the instructions file
};
Instructions ParseInstructions(std::wstring_view text);

struct ListEntry {
    std::wstring name, address, arguments;
    std::wstring sha256;  // lower-case hex, or empty
};
std::vector<ListEntry> ParseRequirementList(std::wstring_view text);
std::optional<ListEntry> FindEntry(const std::vector<ListEntry>& list, std::wstring_view name);

// An address the helper must download (http, https, ftp) rather than read
// where it lies.
bool IsInternetAddress(std::wstring_view address);
// Whether what the address gives can be taken as what its author put there:
// a local path, or https (the server proves who it is).
bool IsAuthenticatedAddress(std::wstring_view address);

}  // namespace internet_update
