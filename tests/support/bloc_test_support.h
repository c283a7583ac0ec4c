#pragma once

namespace trovaleza::bloc {
class BlocBase;
}

namespace trovaleza::test {

// Runs the Qt event loop until the store has no event queued and no handler running, or
// `timeoutMs` passes; returns whether it became idle.
bool waitForIdle(const bloc::BlocBase& bloc, int timeoutMs = 5000);

} // namespace trovaleza::test
