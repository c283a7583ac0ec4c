#pragma once

namespace trovaleza::host {

// Makes SIGTERM (the session logging out, `kill`) end the event loop the way quitting does, so the
// program tears down normally: a save that is running finishes on its worker and the open
// booklet's working folder is removed. Call once, after the application object exists; false when
// the signal could not be routed (the default action then stays).
bool quitOnTerminationSignal();

} // namespace trovaleza::host
