#pragma once

#include "presentation/kit/theme.h"
#include "presentation/widgets/page_views/page_items.h"

#include <QColor>
#include <QGraphicsView>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QGraphicsScene;

namespace trovaleza::pageviews {

// The card colour behind every page (paper).
inline const QColor kPaperColor = palette::kPaper;

// A text of the page that its box does not show all of, and how many of its lines are out.
struct TextoForaDaCaixa {
    QString campo;   // "autor", "rodape", "biografia", "versos" or "bloco"
    QString blocoId; // the text block's id, for "bloco"
    int linhas = 0;

    bool operator==(const TextoForaDaCaixa&) const = default;
};

// The base of the page views: one booklet page (kPageWidth × kPageHeight units) on a
// QGraphicsScene, shown scaled to fit the view. Views register their items under element keys
// (the style-target keys and a few of their own), so the editor and tests read what a user sees
// through element(key) and reach the text fields through field(key).
class PageView : public QGraphicsView {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // What a user sees of the element; `exists` is false for a key the view does not have.
    ElementInfo element(const QString& key) const;
    // The text field under a key, or null.
    PageTextField* field(const QString& key) const;
    QStringList elementKeys() const;
    // The texts whose boxes show them only in part, as the page stands (a capture of it prints
    // them so).
    virtual QList<TextoForaDaCaixa> textosForaDaCaixa() const { return {}; }

    // The page drawn onto a picture `scale` pixels per page unit, over `background`.
    QImage capture(double scale, const QColor& background = kPaperColor) const;

    // One hook for every text field's context menu (none: the standard menu).
    using ContextMenuHook = std::function<void(PageTextField& field, const QPoint& screenPos)>;
    void setContextMenuHook(ContextMenuHook hook);

    // The colour shown around and under the page on screen (not part of the scene).
    void setCardColor(const QColor& color);
    // While on (the default) the page is scaled to fit the view on every resize; the carousel
    // may switch it off and set its own transform.
    void setAutoFit(bool on);

    QGraphicsScene* pageScene() const { return m_scene; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

    // Registers an item (a PageElement) under a key; replaces any earlier item of that key.
    void registerElement(const QString& key, QGraphicsItem* item);
    void registerField(const QString& key, PageTextField* field, QGraphicsItem* element = nullptr);
    // Removes and deletes the item of a key (and the field under it).
    void removeElement(const QString& key);
    // Forgets the item of a key (and the field under it) without deleting it: for views that
    // rebuild items while one of them may still be handling an event.
    QGraphicsItem* takeElement(const QString& key);

    // Runs `action` once after the current frame, unless the view is gone by then.
    void afterFrame(std::function<void()> action);

private:
    void fit();

    QGraphicsScene* m_scene;
    QHash<QString, QGraphicsItem*> m_elements;
    QHash<QString, PageTextField*> m_fields;
    ContextMenuHook m_menuHook;
    bool m_autoFit = true;
};

} // namespace trovaleza::pageviews
