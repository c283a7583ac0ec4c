#pragma once

#include "presentation/dialogs/dialog_host.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trovaleza {

// The guide-line colour rule: "#", "0x" and "0X" removed and the rest trimmed; six hex digits
// are RRGGBB (opaque), eight are AARRGGBB; anything else is opaque E5E5E5.
QColor parseGuideColor(const QString& text);

// "Cor das Linhas Guia": a preview, six preset chips and a hex field. Accepted: chosenText() is
// the text to store ("#" and the field's six or eight characters, else "#E5E5E5").
class GuideColorDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    struct Preset {
        const char* name;
        const char* hex;
    };
    static const Preset kPresets[6];

    GuideColorDialog(const QString& stored, QWidget* parent);

    QColor currentColor() const { return m_current; }
    QString chosenText() const;
    QLineEdit* hexField() const { return m_hex; }

private:
    void setCurrent(const QColor& color);
    void onHexEdited(const QString& text);

    QColor m_current;
    QLabel* m_preview = nullptr;
    QLineEdit* m_hex = nullptr;
    QList<QPushButton*> m_chips;
};

// "Fontes de Cordéis": the feed addresses, one per line. Accepted: addresses() holds the
// trimmed lines that start with "http://" or "https://", in order.
class FeedSourcesDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    FeedSourcesDialog(const QStringList& stored, QWidget* parent);

    QStringList addresses() const;
    QPlainTextEdit* field() const { return m_field; }

    // The lines of `text` kept as feed addresses.
    static QStringList validAddresses(const QString& text);

private:
    QPlainTextEdit* m_field = nullptr;
};

} // namespace trovaleza
