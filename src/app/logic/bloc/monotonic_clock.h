#pragma once

#include <chrono>
#include <memory>

namespace trovaleza {

// A clock that never jumps: the typing window of the undo history is measured on it, so a change
// of the system time cannot merge or split steps. Tests give a clock they move by hand.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    // Time since an arbitrary fixed point.
    virtual std::chrono::nanoseconds now() const = 0;

    // The process's steady clock.
    static std::shared_ptr<const MonotonicClock> steady();
};

} // namespace trovaleza
