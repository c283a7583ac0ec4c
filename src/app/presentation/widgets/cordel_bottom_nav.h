#pragma once

#include <QList>
#include <QWidget>

class QToolButton;

namespace trovaleza {

// The home screen's bottom bar: five fixed items with icon and label, the selected one marked.
class CordelBottomNav : public QWidget {
    Q_OBJECT
public:
    explicit CordelBottomNav(QWidget* parent = nullptr);

    static const QStringList& labels();

    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    QToolButton* item(int index) const { return m_items.value(index); }

signals:
    // A tap on an item, also on the one already selected.
    void tabTapped(int index);

private:
    QList<QToolButton*> m_items;
    int m_current = 0;
};

} // namespace trovaleza
