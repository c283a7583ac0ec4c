#pragma once

#include "core/assets/shared_assets.h"
#include "data/models/capa_model.h"
#include "presentation/widgets/page_views/page_layout.h"
#include "presentation/widgets/page_views/page_view.h"

#include <QImage>

#include <array>
#include <functional>
#include <optional>

namespace trovaleza::pageviews {

class CapaLabelTapItem;

// The cover in the classic layout: author, title and footer over or around the woodcut, as the
// cover template says. Typing writes the texts straight into the cover record (no event, no undo
// step); the sizes are worked out again after the frame.
//
// Element keys: "capa_autor", "capa_titulo", "capa_rodape", "capa_imagem", "capa_imagem_crop",
// "lock_badge", "border_frame", and the overflow bars "capa_autor_rolagem", "capa_titulo_rolagem",
// "capa_rodape_rolagem". Fields: "capa_autor", "capa_titulo", "capa_rodape".
class CapaWidget : public PageView {
    Q_OBJECT
public:
    struct Inputs {
        CapaPtr capa;
        std::optional<QString> baseDir;
        bool modoEdicao = true;
        QString fonteCapa = QStringLiteral("Trovaleza");
        bool positionMode = false;       // the position tools are open
        bool featureImageEditing = true; // the setting "FeatureImageEditing"
    };
    struct Callbacks {
        std::function<void()> onImageTap;
        std::function<void()> onEditImage;
        // "autor", "titulo", "rodape"; "imagem" for a framed-picture tap in position mode.
        std::function<void(const QString& field)> onFieldFocus;
    };

    // The border frames of "assets/" come from `assets`.
    explicit CapaWidget(SharedAssets assets, QWidget* parent = nullptr);

    // Updates the items in place; fields whose text differs from the record take the record's
    // text after the current frame.
    void setInputs(Inputs inputs);
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    const Inputs& inputs() const { return m_in; }

    bool editavel() const { return m_in.modoEdicao && m_in.capa && !m_in.capa->isBloqueada(); }
    const CapaLayout& currentLayout() const { return *m_layout; }
    // The author line and the footer are clipped to their lines; the title, never clipped, is
    // told when it runs past its room (over the footer or off the page).
    QList<TextoForaDaCaixa> textosForaDaCaixa() const override;

    static double calcularTamanhoFonteAutoShrink(int maxLines, const TextStyle& style,
                                                 const QString& text, double width, double start) {
        return pageviews::calcularTamanhoFonteAutoShrink(maxLines, style, text, width, start);
    }

private:
    enum Campo { Autor, Titulo, Rodape };
    void relayout();
    void relayoutAfterFrame();
    void syncFields();
    // A tap on the picture box or its words: the picture, or (framed, position tools open) the
    // picture's selection.
    void tapImage();
    // How much of the title's text its room shows.
    double tituloMostrado() const;
    QString& recordText(Campo campo) const;

    SharedAssets m_assets;
    Inputs m_in;
    Callbacks m_callbacks;
    std::optional<CapaLayout> m_layout;
    std::array<PageTextField*, 3> m_fields{};
    // Beside the clipped author line and footer, and beside the title's room.
    std::array<OverflowSignItem*, 3> m_signs{};
    PictureBoxItem* m_imagem;
    CropButtonItem* m_crop;
    LockBadgeItem* m_badge;
    DecorationItem* m_border;
    CapaLabelTapItem* m_label;
    QString m_borderKey;
    bool m_relayoutPending = false;
    bool m_syncPending = false;
};

} // namespace trovaleza::pageviews
