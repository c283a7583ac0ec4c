#pragma once

#include "data/models/capa_linha_model.h"
#include "data/services/template_definition.h"
#include "presentation/dialogs/dialog_host.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QAbstractButton;

namespace trovaleza {
class AssetBundle;
}

namespace trovaleza::editor_dialogs {

// A sheet rising from the bottom of its window: as wide as the window (up to 720), `heightShare`
// of its height (none: as tall as its content). A click outside closes it.
// A sheet may be made draggable: pressing its top part (down to the bottom of `header`) and
// dragging moves its top edge, its height staying between `minShare` and `maxShare` of the
// window's.
class BottomSheet : public TrovalezaDialog {
    Q_OBJECT
public:
    BottomSheet(const QString& title, QWidget* parent, std::optional<double> heightShare = {});

    // The height as a share of the window's (none before the sheet is first shown).
    std::optional<double> heightShare() const { return m_share; }

protected:
    void setDraggable(double minShare, double maxShare, QWidget* header);
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* hostWindow() const;
    void place(int height);

    std::optional<double> m_share;
    double m_minShare = 0;
    double m_maxShare = 1;
    QWidget* m_header = nullptr;
    std::optional<double> m_dragStartY;
    int m_dragStartHeight = 0;
};

// One row per template, a filled check mark before the current one; a tap chooses.
class TemplatePickerSheet : public BottomSheet {
    Q_OBJECT
public:
    TemplatePickerSheet(const QString& title, const QList<TemplateDefinition>& templates,
                        const QString& currentId, QWidget* parent);
    // The id tapped, once accepted.
    const QString& chosenId() const { return m_chosen; }
    QList<QAbstractButton*> rows() const { return m_rows; }

private:
    QString m_chosen;
    QList<QAbstractButton*> m_rows;
};

// "Nenhuma" then one item per frame, the current one outlined brown 2.5; the frame pictures come
// from `assets`.
class BorderPickerSheet : public BottomSheet {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Escolher Moldura do Cordel");

    BorderPickerSheet(const QStringList& frames, const std::optional<QString>& current,
                      const AssetBundle& assets, QWidget* parent);
    // Once accepted: the chosen frame's path, or none for "Nenhuma".
    const std::optional<QString>& chosen() const { return m_chosen; }
    QList<QAbstractButton*> items() const { return m_items; }
    // The caption of item k ("Nenhuma", "Borda <n>").
    static QString caption(const QStringList& frames, int k);

private:
    std::optional<QString> m_chosen;
    QList<QAbstractButton*> m_items;
};

// "Aplicar estilo ao miolo?": the style of one inner page, to copy to every inner page.
class AplicarEstiloDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Aplicar estilo ao miolo?");

    AplicarEstiloDialog(qint64 numeroPagina, int count, double fontSize, const QString& textAlign,
                        bool bold, QWidget* parent);
    // "À Esquerda", "Centralizado", "À Direita", "Justificado", or the word as stored.
    static QString alignmentLabel(const QString& textAlign);
    // The texts shown, top to bottom (question, then the three style lines).
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// The six kinds of row the add-row menu offers, in its order.
enum class TipoLinha { texto, imagem, textoImagem, imagemTexto, imagemImagem, textoTexto };

class AddRowSheet : public BottomSheet {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Adicionar Linha na Capa Flexível");

    explicit AddRowSheet(QWidget* parent);
    static QString label(TipoLinha tipo);
    static const QList<TipoLinha>& tipos();
    std::optional<TipoLinha> chosen() const { return m_chosen; }
    QList<QAbstractButton*> entries() const { return m_entries; }

private:
    std::optional<TipoLinha> m_chosen;
    QList<QAbstractButton*> m_entries;
};

// A new row of a kind, built with the row and block factories; texts of size `fontSize`.
CapaLinhaPtr novaLinhaFlexivel(TipoLinha tipo, double fontSize);

} // namespace trovaleza::editor_dialogs
