// The network state and the default web browser, for missing components
// that are fetched from the internet or described on a web page.
#pragma once

#include <string>

#include "machine/program_launch.h"

namespace prerequisites {

struct ConnectionState {
    bool connected = false;
    std::wstring type;  // "Offline", "LAN", "Modem", "Proxy" or empty
};
ConnectionState GetConnectionState();

// Opens the address in the default web browser, found through a small
// "kvxiurpa.html" written to `folder`; without a browser the address itself
// is opened.  With onlyWhenOnline nothing happens while offline.
void OpenWebPage(machine::ProgramLauncher& launcher, const std::wstring& address, const std::wstring& folder,
                 bool onlyWhenOnline);

}  // namespace prerequisites
