#pragma once

#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class QGraphicsTextItem;

namespace trovaleza {

// The context menu of every text field of the page views: a white pop-up of the field's
// standard actions that apply now ("Recortar", "Copiar", "Colar", "Selecionar tudo"), 13-point
// items 32 high. No applicable action: no menu. At most one such menu is open in the program.
class CordelContextMenu {
public:
    struct Item {
        QString label;
        std::function<void()> run;
    };

    // The applicable actions of a field for its current selection and the clipboard.
    static QList<Item> itemsFor(QGraphicsTextItem& field);

    // The hook the page views call on a right click in a field: after the current frame, when
    // the field still exists and no menu is open, shows the menu at `screenPos`.
    static void builder(QGraphicsTextItem& field, const QPoint& screenPos);

    // Shows `items` at `screenPos` unless the list is empty or a menu is already open; returns
    // the menu shown (it deletes itself when closed).
    static QMenu* show(const QList<Item>& items, const QPoint& screenPos, QWidget* parent);

    // The menu open now, or null.
    static QMenu* openMenu() { return s_open; }

private:
    static inline QPointer<QMenu> s_open;
};

} // namespace trovaleza
