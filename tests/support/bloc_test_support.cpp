/*
 * Runs the event loop until the given store reports idle or the timeout passes.
 */
#include "support/bloc_test_support.h"

#include "logic/bloc/bloc.h"
#include "support/test_support.h"

namespace trovaleza::test {

bool waitForIdle(const bloc::BlocBase& bloc, int timeoutMs) {
    return waitUntil([&bloc] { return bloc.isIdle(); }, timeoutMs);
}

} // namespace trovaleza::test
