#pragma once

#include "presentation/shell_context.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

class QTimer;
class QVariantAnimation;

namespace trovaleza {

// The first screen: the logo on beige fading and growing in; 2.2 s after it was made it
// replaces itself with the home screen, which fades in.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 1200;
    static constexpr int kDelayMs = 2200;
    static constexpr int kFadeMs = 600;

    // `makeHome` builds the home screen when the delay is over.
    SplashPage(const ShellContext& context, std::function<QWidget*()> makeHome,
               QWidget* parent = nullptr);

    // 0 .. 1 along the ease-out curve: the logo's opacity; its scale is 0.9 + 0.1 x progress.
    double progress() const { return m_progress; }
    const QVariantAnimation* animation() const { return m_animation; }
    const QTimer* delay() const { return m_delay; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void leave();

    ShellContext m_context;
    std::function<QWidget*()> m_makeHome;
    QPixmap m_logo;
    double m_progress = 0.0;
    bool m_started = false;
    QVariantAnimation* m_animation = nullptr;
    QTimer* m_delay = nullptr;
};

} // namespace trovaleza
