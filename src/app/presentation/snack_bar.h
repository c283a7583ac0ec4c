#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QTimer;

namespace trovaleza {

// The one floating message of a window (objectName "SnackBar", its text in a QLabel): showing a
// new one first hides the one on screen. It sits at the bottom of the window, above the bottom
// navigation bar when there is one, and hides itself after its duration.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;

    struct Options {
        QColor background; // the scheme's dark surface when invalid
        int durationMs = kDefaultDurationMs;
        QIcon icon; // shown left of the text when set
        bool bold = false;
        // An action button (e.g. "Desfazer"); pressing it hides the bar, then calls onAction.
        QString actionText;
        std::function<void()> onAction;
        // A close button at the end.
        bool closeButton = false;
        // Stays until closed or replaced (durationMs is ignored).
        bool persistent = false;
    };

    // Shows `text` (plain text, never markup) in the window of `anchor`.
    static SnackBar* showMessage(QWidget* anchor, const QString& text, const Options& options);
    static SnackBar* showMessage(QWidget* anchor, const QString& text);
    // A red snack bar, for errors.
    static SnackBar* showError(QWidget* anchor, const QString& text);
    // The snack bar shown in the window of `anchor`, or nullptr.
    static SnackBar* current(QWidget* anchor);
    // Hides the snack bar on screen in the window of `anchor`, if any.
    static void hideCurrent(QWidget* anchor);

    QString text() const;
    int durationMs() const { return m_durationMs; }
    QColor background() const { return m_background; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* window, const QString& text, const Options& options);
    void place();

    QLabel* m_label = nullptr;
    QTimer* m_timer = nullptr;
    QColor m_background;
    int m_durationMs = kDefaultDurationMs;
};

} // namespace trovaleza
