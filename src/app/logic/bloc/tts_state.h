#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace trovaleza {

// What the voice tools show: play, pause and stop buttons, a spinner while loading.
enum class TtsStateStatus { stopped, loading, playing, paused };

// The reading-aloud state; every published object is delivered (no equality).
struct TtsState {
    virtual ~TtsState() = default;

    TtsStateStatus status = TtsStateStatus::stopped;
    double speed = 0.5;
    double pitch = 1.0;
    QString currentText;

    struct Changes {
        std::optional<TtsStateStatus> status;
        std::optional<double> speed;
        std::optional<double> pitch;
        std::optional<QString> currentText;
    };
    std::shared_ptr<const TtsState> copyWith(const Changes& changes) const {
        auto next = std::make_shared<TtsState>(*this);
        if (changes.status)
            next->status = *changes.status;
        if (changes.speed)
            next->speed = *changes.speed;
        if (changes.pitch)
            next->pitch = *changes.pitch;
        if (changes.currentText)
            next->currentText = *changes.currentText;
        return next;
    }
};

} // namespace trovaleza
