#pragma once

namespace trovaleza::host {

// Makes SIGTERM (the session logging out, `kill`), SIGINT (Ctrl+C in the terminal) and SIGHUP (the
// terminal closed) end the event loop the way quitting does, so the program tears down normally:
// every save asked for finishes and the open booklet's working folder is removed. Call once, after
// the application object exists; false when a signal could not be routed (its default action then
// stays).
bool quitOnTerminationSignal();

} // namespace trovaleza::host
