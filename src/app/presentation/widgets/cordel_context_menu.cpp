/*
 * Builds the text-field context menu in two steps: itemsFor reads the field's editability, its
 * selection and the clipboard and returns only the actions that apply, each holding a guarded
 * pointer to the field; builder waits one event loop pass and hands them to show, which creates a
 * self-deleting menu. The static s_open tracks the single open menu: show sets it, the menu's
 * aboutToHide clears it, and both builder and show refuse while it is set.
 */
#include "presentation/widgets/cordel_context_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace trovaleza {

namespace {

// Plain text of a selection: paragraph separators become line breaks.
QString selectedPlainText(const QTextCursor& cursor) {
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

QList<CordelContextMenu::Item> CordelContextMenu::itemsFor(QGraphicsTextItem& field) {
    // Each action keeps a QPointer rather than a reference, so an action run after the field is
    // deleted finds it null and does nothing.
    const QPointer<QGraphicsTextItem> item(&field);
    const bool editable = field.textInteractionFlags().testFlag(Qt::TextEditable);
    const QTextCursor cursor = field.textCursor();
    const bool selected = cursor.hasSelection();
    const QString clip = QApplication::clipboard()->text();
    // Example: the text "abc" has a characterCount of 4 because the closing paragraph separator
    // counts, so length is 3; a selection from 0 to 3 counts as all selected and "Selecionar tudo"
    // is left out. An empty field gives length 0 and also no "Selecionar tudo".
    const int length = field.document()->characterCount() - 1; // without the final separator
    const bool allSelected =
        selected && cursor.selectionStart() == 0 && cursor.selectionEnd() >= length;

    QList<Item> items;
    if (editable && selected)
        items.append({QStringLiteral("Recortar"), [item] {
                          if (!item)
                              return;
                          QTextCursor c = item->textCursor();
                          QApplication::clipboard()->setText(selectedPlainText(c));
                          c.removeSelectedText();
                          item->setTextCursor(c);
                      }});
    if (selected)
        items.append({QStringLiteral("Copiar"), [item] {
                          if (item)
                              QApplication::clipboard()->setText(
                                  selectedPlainText(item->textCursor()));
                      }});
    // The clipboard was read once above only to decide whether to offer "Colar"; the action reads
    // it again when it runs.
    if (editable && !clip.isEmpty())
        items.append({QStringLiteral("Colar"), [item] {
                          if (!item)
                              return;
                          QTextCursor c = item->textCursor();
                          c.insertText(QApplication::clipboard()->text());
                          item->setTextCursor(c);
                      }});
    if (length > 0 && !allSelected)
        items.append({QStringLiteral("Selecionar tudo"), [item] {
                          if (!item)
                              return;
                          QTextCursor c = item->textCursor();
                          c.select(QTextCursor::Document);
                          item->setTextCursor(c);
                      }});
    return items;
}

void CordelContextMenu::builder(QGraphicsTextItem& field, const QPoint& screenPos) {
    const QList<Item> items = itemsFor(field);
    if (items.isEmpty())
        return;
    const QPointer<QGraphicsTextItem> item(&field);
    // Waiting one event loop pass lets the click that asked for the menu finish first; by then the
    // field may be gone, hidden or out of its scene, or another menu may be open, so each is
    // checked again.
    QTimer::singleShot(0, [item, items, screenPos] {
        if (!item || !item->scene() || !item->isVisible() || s_open)
            return;
        const QList<QGraphicsView*> views = item->scene()->views();
        // The menu is parented to the window of the scene's first view; a scene with no views
        // shows no menu.
        QWidget* parent = views.isEmpty() ? nullptr : views.first()->window();
        if (!parent)
            return;
        show(items, screenPos, parent);
    });
}

QMenu* CordelContextMenu::show(const QList<Item>& items, const QPoint& screenPos, QWidget* parent) {
    if (items.isEmpty() || s_open)
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("CordelContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QFont font = menu->font();
    font.setPointSize(13);
    menu->setFont(font);
    menu->setStyleSheet(
        QStringLiteral("QMenu { background: white; border: 1px solid #d7ccc8; padding: 4px 0; }"
                       "QMenu::item { min-height: 32px; max-height: 32px; padding: 0 24px 0 16px; "
                       "color: #3e2723; }"
                       "QMenu::item:selected { background: #efebe9; }"));
    for (const Item& it : items) {
        QAction* action = menu->addAction(it.label);
        // With the menu as the context object, each connection ends when the menu deletes itself
        // on close.
        QObject::connect(action, &QAction::triggered, menu, it.run);
    }
    // Marked open before popup; aboutToHide clears it whenever the menu closes, so a later call
    // can open a new one.
    s_open = menu;
    QObject::connect(menu, &QMenu::aboutToHide, menu, [] { s_open = nullptr; });
    menu->popup(screenPos);
    if (!menu->isVisible()) { // showing failed: no menu is open
        s_open = nullptr;
        menu->deleteLater();
        return nullptr;
    }
    return menu;
}

} // namespace trovaleza
