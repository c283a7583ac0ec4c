#pragma once

#include "presentation/kit/theme.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QTextEdit;

namespace trovaleza {

// The canvas of papiro mode: one continuous text of all verses on a paper-coloured card (at
// most 600 wide, centred) over the carousel's background. The text lives here only: typing
// sends nothing to the editor store.
class PapiroView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCardWidth = 600;
    static inline const QColor kPaper = palette::kPaper;

    explicit PapiroView(QWidget* parent = nullptr);

    QString texto() const;
    // Replaces the text (and its undo history, which belongs to the text it replaces).
    void setTexto(const QString& texto);
    // The booklet's inner-pages font at `pointSize`, with a line height of 1.5.
    void setFonte(const QString& family, double pointSize);

    QTextEdit* editor() const { return m_editor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLineHeight();

    QWidget* m_card = nullptr;
    QTextEdit* m_editor = nullptr;
};

} // namespace trovaleza
