/*
 * reloadItems lets the windowed run rerun InitialLoad on this session.
 */
#include "session/session.h"

#include "session/startup.h"

namespace session {

Session::Session() : ui::WindowedRun(ownNotices) {
    reloadItems = [](ui::WindowedRun& self) { InitialLoad(static_cast<Session&>(self)); };
}

}  // namespace session
