#include "presentation/screen_stack.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>

namespace trovaleza {

ScreenStack::ScreenStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("ScreenStack"));
}

void ScreenStack::push(QWidget* screen, int fadeMs) {
    m_screens.append(screen);
    addWidget(screen);
    setCurrentWidget(screen);
    if (fadeMs > 0)
        fadeIn(screen, fadeMs);
    emit topChanged(screen);
}

void ScreenStack::replace(QWidget* screen, int fadeMs) {
    QWidget* old = m_screens.isEmpty() ? nullptr : m_screens.takeLast();
    push(screen, fadeMs);
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
}

void ScreenStack::pop() {
    if (m_screens.size() <= 1)
        return;
    QWidget* old = m_screens.takeLast();
    setCurrentWidget(m_screens.last());
    removeWidget(old);
    old->deleteLater();
    emit topChanged(m_screens.last());
}

void ScreenStack::fadeIn(QWidget* screen, int fadeMs) {
    auto* effect = new QGraphicsOpacityEffect(screen);
    effect->setOpacity(0.0);
    screen->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(fadeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QPointer<QWidget> target(screen);
    connect(animation, &QPropertyAnimation::finished, screen, [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    animation->start();
}

} // namespace trovaleza
