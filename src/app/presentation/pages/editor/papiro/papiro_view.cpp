#include "presentation/pages/editor/papiro/papiro_view.h"

#include "data/services/font_catalog.h"
#include "presentation/widgets/page_views/page_units.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace trovaleza {

PapiroView::PapiroView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PapiroView"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("PapiroCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setMaximumWidth(kMaxCardWidth);
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_card->setStyleSheet(QStringLiteral("#PapiroCard { background: %1; border-radius: 8px; }"
                                         "#PapiroCard QTextEdit { background: transparent;"
                                         " border: none; color: #222222; }")
                              .arg(QColor(kPaper).name()));
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(28, 24, 28, 24);
    m_editor = new QTextEdit(m_card);
    m_editor->setAcceptRichText(false);
    m_editor->setObjectName(QStringLiteral("PapiroEditor"));
    m_editor->setPlaceholderText(QStringLiteral("Digite seus versos livremente..."));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->installEventFilter(this); // Return keeps the line height (see eventFilter)
    cardLayout->addWidget(m_editor);
    outer->addWidget(m_card, 100);
    outer->addStretch(1);
    setFonte(QStringLiteral("Trovaleza"), 18.0);
}

QString PapiroView::texto() const {
    return m_editor->toPlainText();
}

void PapiroView::setTexto(const QString& texto) {
    m_editor->setPlainText(texto);
    applyLineHeight();
}

void PapiroView::setFonte(const QString& family, double pointSize) {
    // The booklet's family names are ours; the catalogue knows the face loaded for each.
    QFont f(FontCatalog::qtFamily(family));
    f.setPointSizeF(pointSize > 0 ? pointSize : 18.0);
    m_editor->setFont(f);
    applyLineHeight();
}

void PapiroView::applyLineHeight() {
    // New lines take the format of the line they are split from, so one pass covers typing.
    const bool modified = m_editor->document()->isModified();
    QTextCursor cursor(m_editor->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    cursor.joinPreviousEditBlock();
    cursor.mergeBlockFormat(format);
    cursor.endEditBlock();
    m_editor->document()->setModified(modified);
}

bool PapiroView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && event->type() == QEvent::KeyPress && !m_editor->isReadOnly()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::InsertParagraphSeparator)) {
            // Qt's own Return in an empty line of 150 % only resets the line height: the blank
            // line between stanzas would be lost, and the stanzas joined when split into pages.
            QTextCursor cursor = m_editor->textCursor();
            pageviews::insertParagraph(cursor);
            m_editor->setTextCursor(cursor);
            m_editor->ensureCursorVisible();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PapiroView::paintEvent(QPaintEvent*) {
    // The carousel's background: a warm grey with a faint weave.
    QPainter p(this);
    p.fillRect(rect(), QColor(0xD9, 0xD3, 0xC7));
    p.setPen(QColor(0xCF, 0xC8, 0xBA));
    for (int x = -height(); x < width(); x += 14)
        p.drawLine(x, 0, x + height(), height());
}

} // namespace trovaleza
