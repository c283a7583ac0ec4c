#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace trovaleza {

// Whether a click outside a dialog closes it (as "cancel"). A dialog that a click outside does
// not close ignores Esc too; one that it closes also closes on Esc.
enum class OutsideClick { closes, ignored };

// Base of the program's own dialogs.
class TrovalezaDialog : public QDialog {
    Q_OBJECT
public:
    explicit TrovalezaDialog(QWidget* parent, OutsideClick outside = OutsideClick::ignored);

    bool closesOnOutsideClick() const { return m_outside == OutsideClick::closes; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The dialog's column: `heading` as its window title and, in bold 16, as its first line.
    QVBoxLayout* columnWithHeading(const QString& heading);

private:
    OutsideClick m_outside;
};

// A translucent cover over a window while one of its dialogs is open. For a dialog that a click
// outside closes, a click on the cover rejects the dialog; otherwise it only dims the window.
class DialogBarrier : public QWidget {
    Q_OBJECT
public:
    DialogBarrier(QWidget* window, QDialog* dialog, OutsideClick outside);

    QDialog* dialog() const { return m_dialog; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QDialog> m_dialog;
    OutsideClick m_outside;
};

namespace detail {
// Ends a dialog wait whether the dialog finishes or is destroyed first.
class DialogWait : public QObject {
    Q_OBJECT
signals:
    void ended();
};
} // namespace detail

// Shows `dialog` over a barrier on its parent's window and waits until it finishes; gives the
// result code (QDialog::Rejected when the dialog went away). Never a nested event loop: the
// caller must check that it still exists after the wait.
QCoro::Task<int> openDialog(QDialog* dialog);

} // namespace trovaleza
