// The real program (the host with data/app.so beside this file) with a driver that, once the
// booklet named on the command line is open in the editor, taps "Nova Pág", clicks "Salvar" and
// prints "clicked". A test then ends the program with a signal, as a terminal or a session would.
// With "--sem-salvar" the driver clicks no "Salvar"; with "--fechar" it then closes the window as
// its X does.

#include "host/linux/host_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

QAbstractButton* shownButton(QWidget* root, const QString& objectName, const QString& text) {
    for (auto* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || !button->isEnabled())
            continue;
        if ((!objectName.isEmpty() && button->objectName() == objectName) ||
            (!text.isEmpty() && button->text() == text))
            return button;
    }
    return nullptr;
}

// The editor's "Nova Pág" tile: the last tile of the thumbnail strip.
QWidget* newPageTile(QWidget* root) {
    QWidget* last = nullptr;
    int lastIndex = -1;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (!name.startsWith(QLatin1String("thumb_")) || !widget->isVisible())
            continue;
        bool ok = false;
        const int index = name.mid(6).toInt(&ok);
        if (ok && index > lastIndex) {
            lastIndex = index;
            last = widget;
        }
    }
    return last;
}

void tap(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

bool editorReady(QWidget* root) {
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (QByteArray(widget->metaObject()->className()).endsWith("EditorCordelPage") &&
            widget->isVisible()) {
            auto* progress = widget->findChild<QWidget*>(QStringLiteral("EditorProgress"));
            return progress && !progress->isVisible();
        }
    }
    return false;
}

bool g_clickSave = true;
bool g_closeWindow = false;

void drive(QPointer<QWidget> window, int step) {
    if (!window)
        return;
    if (step == 0) {
        // The booklet is open and the editor shows it.
        if (!editorReady(window) || !shownButton(window, QStringLiteral("salvar"), {}) ||
            !newPageTile(window)) {
            QTimer::singleShot(100, window, [window] { drive(window, 0); });
            return;
        }
        // Settle once more: the carousel builds its pages after the first frame.
        QTimer::singleShot(500, window, [window] { drive(window, 1); });
        return;
    }
    if (step == 1) {
        tap(newPageTile(window));
        QTimer::singleShot(500, window, [window] { drive(window, 2); });
        return;
    }
    if (g_clickSave)
        shownButton(window, QStringLiteral("salvar"), {})->click();
    std::printf("clicked\n");
    std::fflush(stdout);
    if (g_closeWindow)
        window->close();
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--sem-salvar") == 0)
            g_clickSave = false;
        else if (qstrcmp(argv[i], "--fechar") == 0)
            g_closeWindow = true;
    }
    return trovaleza::host::runHost(argc, argv, [](trovaleza::host::HostWindow& window) {
        QPointer<QWidget> shown(&window);
        QTimer::singleShot(100, &window, [shown] { drive(shown, 0); });
    });
}
