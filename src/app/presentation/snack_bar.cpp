/*
 * Builds floating message bars as direct children of a top-level window. showMessage removes the
 * bars already there, then creates a new one that places itself bottom-centred and places itself
 * again through an event filter whenever the window resizes or asks for a new layout. A bar
 * deletes itself when its timer fires, when its action or close button is pressed, or when a newer
 * bar replaces it; persistent bars never start their timer. current and hideCurrent find bars
 * among the window's direct children.
 */
#include "presentation/snack_bar.h"

#include "presentation/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace trovaleza {
namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;

// A null anchor gives a null window, which each static function treats as nothing to do.
QWidget* hostOf(QWidget* anchor) {
    return anchor ? anchor->window() : nullptr;
}

} // namespace

SnackBar::SnackBar(QWidget* window, const QString& text, const Options& options)
    : QFrame(window),
      m_background(options.background.isValid() ? options.background : QColor(0x31, 0x30, 0x33)),
      m_durationMs(options.durationMs) {
    setObjectName(QStringLiteral("SnackBar"));
    setAttribute(Qt::WA_StyledBackground);
    // The colour goes in by name, as #rrggbb, and the label rule makes every QLabel inside the bar
    // white.
    setStyleSheet(QStringLiteral("#SnackBar { background: %1; border-radius: 6px; }"
                                 "#SnackBar QLabel { color: white; font-size: 10.5pt; }")
                      .arg(m_background.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    if (!options.icon.isNull()) {
        auto* icon = new QLabel(this);
        icon->setPixmap(options.icon.pixmap(22, 22));
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    m_label = new QLabel(this);
    // Plain text keeps the message from being read as rich-text markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setText(text);
    if (options.bold) {
        QFont f = m_label->font();
        f.setBold(true);
        m_label->setFont(f);
    }
    row->addWidget(m_label, 1);
    // Hiding removes the bar from sight at once, while deletion waits for the event loop, so the
    // click handler that called this can still finish.
    const auto dismiss = [this] {
        hide();
        deleteLater();
    };
    if (!options.actionText.isEmpty()) {
        auto* action = new QPushButton(options.actionText, this);
        action->setObjectName(QStringLiteral("SnackBarAction"));
        action->setCursor(Qt::PointingHandCursor);
        action->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent;"
                           " color: #FFD180; font-weight: bold; padding: 4px; }"));
        // The bar is hidden before onAction runs, and onAction is copied into the lambda, so it
        // still runs while the bar waits for deletion.
        connect(action, &QPushButton::clicked, this, [dismiss, run = options.onAction] {
            dismiss();
            if (run)
                run();
        });
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
    if (options.closeButton) {
        auto* close = new QPushButton(QStringLiteral("\u2715"), this);
        close->setObjectName(QStringLiteral("SnackBarClose"));
        close->setToolTip(QStringLiteral("Fechar"));
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                            " color: white; padding: 4px; }"));
        connect(close, &QPushButton::clicked, this, dismiss);
        row->addWidget(close, 0, Qt::AlignVCenter);
    }

    // The timer exists for every bar but is started only for non-persistent ones.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    if (!options.persistent)
        m_timer->start(m_durationMs);
    // Watching the window lets place run again on resize and layout requests.
    window->installEventFilter(this);
    place();
}

SnackBar* SnackBar::showMessage(QWidget* anchor, const QString& text, const Options& options) {
    QWidget* window = hostOf(anchor);
    if (!window)
        return nullptr;
    // Older bars are cleared before the new one becomes a child, so the new bar is never removed
    // here.
    hideCurrent(anchor);
    auto* bar = new SnackBar(window, text, options);
    bar->show();
    // raise puts the bar above its sibling widgets, so it stays over the window's content.
    bar->raise();
    return bar;
}

SnackBar* SnackBar::showMessage(QWidget* anchor, const QString& text) {
    return showMessage(anchor, text, Options{});
}

SnackBar* SnackBar::showError(QWidget* anchor, const QString& text) {
    return showMessage(anchor, text, Options{.background = theme::scheme().error});
}

SnackBar* SnackBar::current(QWidget* anchor) {
    QWidget* window = hostOf(anchor);
    if (!window)
        return nullptr;
    // Only visible bars count, so a bar already hidden and awaiting deletion is skipped.
    for (auto* bar : window->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->isVisible())
            return bar;
    }
    return nullptr;
}

void SnackBar::hideCurrent(QWidget* anchor) {
    QWidget* window = hostOf(anchor);
    if (!window)
        return;
    // Unlike current, every bar child is removed, visible or not.
    for (auto* bar : window->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        bar->hide();
        bar->deleteLater();
    }
}

QString SnackBar::text() const {
    return m_label->text();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    // Only the host window's events trigger a re-placement; the event is always passed on, never
    // consumed.
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place() {
    QWidget* window = parentWidget();
    int bottom = kMargin;
    // Float above the bottom navigation bar, as a user expects.
    if (auto* nav = window->findChild<QWidget*>(QStringLiteral("CordelBottomNav"));
        nav && nav->isVisible())
        bottom += nav->height();
    // Example: a 500 px wide window gives min(640, 468) = 468; a window under 152 px wide gives
    // less than 120, which is raised to 120.
    const int width = std::min(kMaxWidth, window->width() - 2 * kMargin);
    setFixedWidth(std::max(120, width));
    adjustSize();
    // Example: an 800 px high window, a visible 56 px nav bar and a 48 px high bar give y = 800 -
    // 72 - 48 = 680.
    move((window->width() - this->width()) / 2, window->height() - bottom - height());
}

} // namespace trovaleza
