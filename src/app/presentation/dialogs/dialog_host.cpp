/*
 * Shows dialogs over a dimming cover on their parent's window and lets a coroutine wait for their
 * result. TrovalezaDialog's OutsideClick setting decides whether Esc and window-manager closes are
 * swallowed. openDialog reads that setting, puts a DialogBarrier on the parent's top-level window,
 * and shows the dialog either modeless or window-modal. The barrier follows the window's size
 * through an event filter and deletes itself when the dialog finishes or is destroyed. The waiting
 * coroutine resumes through a heap DialogWait whose ended signal is emitted once, from whichever
 * of those two signals comes first.
 */
#include "presentation/dialogs/dialog_host.h"

#include <QCloseEvent>
#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace trovaleza {

TrovalezaDialog::TrovalezaDialog(QWidget* parent, OutsideClick outside)
    : QDialog(parent), m_outside(outside) {
    // A dialog that ignores outside clicks also loses its title-bar close button, so the title bar
    // does not offer a close that closeEvent would then refuse.
    if (outside == OutsideClick::ignored)
        setWindowFlag(Qt::WindowCloseButtonHint, false);
}

// The layout is created with this as its parent, so it becomes the dialog's layout; the dialog
// must not already have one. The returned layout already holds the heading label.
QVBoxLayout* TrovalezaDialog::columnWithHeading(const QString& heading) {
    setWindowTitle(heading);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto* title = new QLabel(heading, this);
    QFont font = title->font();
    font.setPointSizeF(16);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    return layout;
}

// QDialog would reject on Esc. For a dialog that ignores outside clicks, the key is accepted here,
// so it neither rejects nor travels on to the parent.
void TrovalezaDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !closesOnOutsideClick()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TrovalezaDialog::closeEvent(QCloseEvent* event) {
    // The window manager's close request counts as a click outside.
    if (event->spontaneous() && !closesOnOutsideClick()) {
        // Ignoring the event keeps the dialog open. Calls to close() from code are not
        // spontaneous, so they still pass.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The cover is a child of the window, so the window owns it. It is raised above its siblings to
// catch clicks on every part of the window.
DialogBarrier::DialogBarrier(QWidget* window, QDialog* dialog, OutsideClick outside)
    : QWidget(window), m_dialog(dialog), m_outside(outside) {
    setObjectName(QStringLiteral("DialogBarrier"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    // The filter keeps the cover sized to the window. Without it, a resize would leave part of the
    // window uncovered and clickable.
    window->installEventFilter(this);
    connect(dialog, &QDialog::finished, this, &QObject::deleteLater);
    // The finished signal covers accept and reject. The destroyed signal covers a dialog deleted
    // without finishing, so the cover does not outlive it in either case.
    connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
    show();
    raise();
}

void DialogBarrier::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black at partial alpha, so the window shows through dimmed. WA_NoSystemBackground keeps Qt
    // from painting an opaque background first.
    painter.fillRect(rect(), QColor(0, 0, 0, 0x8a));
}

void DialogBarrier::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from the widgets beneath. m_dialog is a QPointer, so a dialog
    // already deleted is skipped.
    event->accept();
    if (m_outside == OutsideClick::closes && m_dialog)
        m_dialog->reject();
}

bool DialogBarrier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<int> openDialog(QDialog* dialog) {
    QPointer<QDialog> guard(dialog);
    auto* typed = qobject_cast<TrovalezaDialog*>(dialog);
    // Only a TrovalezaDialog can opt into closing on an outside click. Any other QDialog gets the
    // ignoring behaviour and is opened window-modal.
    const OutsideClick outside =
        typed && typed->closesOnOutsideClick() ? OutsideClick::closes : OutsideClick::ignored;
    // A dialog with no parent gets no barrier, but it is still shown and awaited.
    if (QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr)
        new DialogBarrier(window, dialog, outside);
    if (outside == OutsideClick::closes) {
        // Clicks outside must reach the barrier, so the dialog is not modal.
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
    } else {
        dialog->open();
    }
    // On the heap: the wait resumes inside its own signal, so it may only go away later. It is
    // ended once, whichever comes first: the resumption is queued, and a second one would
    // resume a finished coroutine.
    auto* wait = new detail::DialogWait;
    struct Outcome {
        int code = QDialog::Rejected;
        bool ended = false;
    };
    auto outcome = std::make_shared<Outcome>();
    // end can be reached twice when a finished dialog is later deleted; the ended flag drops the
    // second call. If the dialog is destroyed without finishing, the code stays at its Rejected
    // default.
    const auto end = [wait, outcome](std::optional<int> code) {
        if (outcome->ended)
            return;
        outcome->ended = true;
        if (code)
            outcome->code = *code;
        emit wait->ended();
    };
    QObject::connect(dialog, &QDialog::finished, wait, [end](int code) { end(code); });
    QObject::connect(dialog, &QObject::destroyed, wait, [end] { end(std::nullopt); });
    auto ended = qCoro(wait, &detail::DialogWait::ended);
    co_await std::move(ended);
    wait->deleteLater();
    const int result = outcome->code;
    // Example: a dialog that finished with Accepted but was deleted before this line is reported
    // as Rejected.
    co_return guard ? result : int(QDialog::Rejected);
}

} // namespace trovaleza
