#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStackedWidget>

namespace trovaleza {

// The root of the window: a stack of full screens, the top one shown. The first screen is
// replaced (the splash by the home screen); later full screens are pushed over it and popped.
class ScreenStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit ScreenStack(QWidget* parent = nullptr);

    // Puts `screen` on top and shows it; the stack owns it. With `fadeMs` > 0 the screen fades
    // in over that time, after which its opacity effect is removed (it would slow painting).
    void push(QWidget* screen, int fadeMs = 0);
    // Replaces the top screen with `screen`; the old one is deleted.
    void replace(QWidget* screen, int fadeMs = 0);
    // Removes and deletes the top screen, showing the one below with the focus where it was
    // when the screen above came (on the screen itself when nothing there had it); never
    // removes the last one.
    void pop();

    QWidget* top() const { return m_screens.isEmpty() ? nullptr : m_screens.last(); }
    int depth() const { return int(m_screens.size()); }

signals:
    void topChanged(QWidget* screen);

private:
    void fadeIn(QWidget* screen, int fadeMs);

    QList<QWidget*> m_screens;
    // Per screen covered by another, the widget inside it that had the focus then.
    QHash<QWidget*, QPointer<QWidget>> m_focus;
};

} // namespace trovaleza
