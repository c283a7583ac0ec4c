/*
 * Finds widgets by what a user sees: a button by its text or tooltip, a visible dialog by its
 * title after a short wait, and the current snack bar's text and error colour. The button lookups
 * record a gtest failure when nothing matches but still return null.
 */
#pragma once

// Helpers of the screen tests: a window to host a screen, finding buttons and dialogs by their
// Portuguese texts, and the snack bar's text.

#include "presentation/kit/theme.h"
#include "presentation/snack_bar.h"
#include "presentation/support/fake_file_chooser.h"
#include "presentation/support/widget_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

namespace trovaleza::test {

using TestWindow = QMainWindow;

// Two passes. The first prefers a button visible within the root's window, so a hidden duplicate
// with the same text loses. The second accepts any match, hidden or not.
template <typename B = QAbstractButton>
B* findButton(const QWidget* root, const std::function<bool(const B*)>& match) {
    for (B* b : root->findChildren<B*>())
        if (b->isVisibleTo(root->window()) && match(b))
            return b;
    for (B* b : root->findChildren<B*>())
        if (match(b))
            return b;
    return nullptr;
}

inline QAbstractButton* buttonWithText(const QWidget* root, const QString& text) {
    QAbstractButton* b = findButton<QAbstractButton>(
        root, [&](const QAbstractButton* b) { return b->text() == text; });
    // ADD_FAILURE marks the test failed and lets it continue, so callers that click the result
    // should ASSERT it first.
    if (!b)
        ADD_FAILURE() << "no button " << text.toStdString();
    return b;
}

inline QAbstractButton* toolButtonWithTip(const QWidget* root, const QString& tip) {
    QAbstractButton* b = findButton<QAbstractButton>(
        root, [&](const QAbstractButton* b) { return b->toolTip() == tip; });
    if (!b)
        ADD_FAILURE() << "no button with tooltip " << tip.toStdString();
    return b;
}

// The visible dialog of that title, waiting a little for it to open.
inline QDialog* dialogTitled(QWidget* anywhere, const QString& title, int timeoutMs = 2000) {
    // Searches every widget in the application, not only those under `anywhere`. The result stays
    // null if no such dialog appears before the timeout.
    QDialog* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::allWidgets()) {
                auto* d = qobject_cast<QDialog*>(w);
                if (d && d->isVisible() && d->windowTitle() == title) {
                    found = d;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    (void)anywhere;
    return found;
}

inline QString snackText(QWidget& window) {
    SnackBar* bar = SnackBar::current(&window);
    return bar ? bar->text() : QString();
}
inline bool snackIsError(QWidget& window) {
    SnackBar* bar = SnackBar::current(&window);
    // An error bar is recognised by its background matching the theme's error colour. The result
    // is false when no bar is showing.
    return bar && bar->background() == theme::scheme().error;
}
inline void hideSnack(QWidget& window) {
    SnackBar::hideCurrent(&window);
}

} // namespace trovaleza::test
