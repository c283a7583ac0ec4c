/*
 * Keeps a list of full screens alongside the QStackedWidget's own widgets, the list's last entry
 * being the one shown. push records which widget inside the covered screen had the focus, and pop
 * gives it back; replace swaps the top screen without keeping any focus record for it. Removed
 * screens go through deleteLater, so they stay alive until control returns to the event loop.
 */
#include "presentation/screen_stack.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>

namespace trovaleza {

ScreenStack::ScreenStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("ScreenStack"));
}

void ScreenStack::push(QWidget* screen, int fadeMs) {
    if (QWidget* below = top()) {
        QWidget* focused = QApplication::focusWidget();
        // Null is stored when the focus lies outside the covered screen, so pop then focuses the
        // screen itself.
        m_focus.insert(below, focused && below->isAncestorOf(focused) ? focused : nullptr);
    }
    m_screens.append(screen);
    addWidget(screen);
    setCurrentWidget(screen);
    if (fadeMs > 0)
        fadeIn(screen, fadeMs);
    emit topChanged(screen);
}

void ScreenStack::replace(QWidget* screen, int fadeMs) {
    // The old top leaves the list before push runs, so push records focus for the screen under it,
    // and on an empty stack this acts as a plain push.
    QWidget* old = m_screens.isEmpty() ? nullptr : m_screens.takeLast();
    push(screen, fadeMs);
    if (old) {
        m_focus.remove(old);
        removeWidget(old);
        old->deleteLater();
    }
}

void ScreenStack::pop() {
    if (m_screens.size() <= 1)
        return;
    QWidget* old = m_screens.takeLast();
    QWidget* below = m_screens.last();
    // Left to itself the stack hands the focus to the first focusable widget of the screen
    // below, which then shows a focus ring nobody asked for.
    if (QWidget* focused = QApplication::focusWidget(); focused && old->isAncestorOf(focused))
        focused->clearFocus();
    setCurrentWidget(below);
    // The QPointer turns null if the remembered widget was deleted meanwhile, which falls through
    // to focusing the screen.
    const QPointer<QWidget> remembered = m_focus.take(below);
    if (remembered && remembered->isVisibleTo(below) && remembered->isEnabled())
        remembered->setFocus(Qt::OtherFocusReason);
    else
        below->setFocus(Qt::OtherFocusReason);
    removeWidget(old);
    old->deleteLater();
    emit topChanged(below);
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
    // Dropping the effect ends the fade; setGraphicsEffect deletes the old effect, and with it
    // this animation, its child.
    connect(animation, &QPropertyAnimation::finished, screen, [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    animation->start();
}

} // namespace trovaleza
