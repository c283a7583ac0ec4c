/*
 * Backs MonotonicClock::steady() with std::chrono::steady_clock; a function-local static creates
 * the single instance on first call, and every caller shares it.
 */
#include "logic/bloc/monotonic_clock.h"

namespace trovaleza {

namespace {
class SteadyClock final : public MonotonicClock {
public:
    std::chrono::nanoseconds now() const override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
};
} // namespace

std::shared_ptr<const MonotonicClock> MonotonicClock::steady() {
    static const auto clock = std::make_shared<const SteadyClock>();
    return clock;
}

} // namespace trovaleza
