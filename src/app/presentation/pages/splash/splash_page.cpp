/*
 * Shows the splash screen: loads the logo, animates a progress value from 0 to 1 that paintEvent
 * uses for the logo's opacity and size, and after a fixed delay asks the screen stack to swap
 * itself for the home screen. The animation starts on the first show, but the delay timer starts
 * here at construction, so the two run independently. A logo that fails to read or decode leaves a
 * plain beige screen, and the swap still happens.
 */
#include "presentation/pages/splash/splash_page.h"

#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "presentation/kit/theme.h"
#include "presentation/screen_stack.h"

#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace trovaleza {

SplashPage::SplashPage(const ShellContext& context, std::function<QWidget*()> makeHome,
                       QWidget* parent)
    : QWidget(parent), m_context(context), m_makeHome(std::move(makeHome)) {
    setObjectName(QStringLiteral("SplashPage"));
    // A failure to read the asset is logged and leaves m_logo null, so paintEvent then draws only
    // the background.
    try {
        m_logo.loadFromData(
            m_context.assets->readBytes(QStringLiteral("assets/images/logo_splash.png")));
    } catch (...) {
        log::warning(QStringLiteral("Erro ao carregar o logotipo"),
                     errorLogText(std::current_exception()));
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kAnimationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the eased value and schedules a repaint; nothing else reads the
    // animation.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
    // The delay counts from the screen's creation, not from the animation's end.
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(kDelayMs);
    connect(m_delay, &QTimer::timeout, this, &SplashPage::leave);
    m_delay->start();
}

void SplashPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the page again after it was hidden does not restart the animation.
    if (!m_started) {
        m_started = true;
        m_animation->start();
    }
}

void SplashPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::scheme().beige);
    if (m_logo.isNull())
        return;
    // Fits 80 % of the screen in both directions, keeping the picture's shape.
    const QSizeF box(width() * 0.8, height() * 0.8);
    QSizeF size = m_logo.size();
    size.scale(box, Qt::KeepAspectRatio);
    // Example: at progress 0.5 the fitted size is multiplied by 0.95; at 1.0 the logo fills its
    // full fitted box.
    size *= 0.9 + 0.1 * m_progress;
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                        size);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(m_progress);
    p.drawPixmap(target, m_logo, QRectF(m_logo.rect()));
}

void SplashPage::leave() {
    // Only while the splash is still the screen on top.
    if (m_context.screens.top() != this || !m_makeHome)
        return;
    // A null home screen from the factory leaves the splash on top.
    if (QWidget* home = m_makeHome())
        m_context.screens.replace(home, kFadeMs);
}

} // namespace trovaleza
