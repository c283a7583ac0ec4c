#pragma once

#include "core/assets/shared_assets.h"
#include "data/models/contra_capa_model.h"
#include "presentation/widgets/page_views/page_layout.h"
#include "presentation/widgets/page_views/page_view.h"

#include <functional>
#include <optional>

namespace trovaleza::pageviews {

// The back cover in the classic layout: biography (scrolling in its area), logo, sponsor picture
// and contacts, inset by the cover's margin. Typing writes biography and contacts straight into
// the back-cover record (no event, no undo step).
//
// Element keys: "contracapa_biografia", "contracapa_contatos", "contracapa_logo",
// "contracapa_apoio", "contracapa_logo_crop", "contracapa_apoio_crop", "lock_badge",
// "border_frame". Fields: "contracapa_biografia", "contracapa_contatos".
class ContraCapaWidget : public PageView {
    Q_OBJECT
public:
    struct Inputs {
        ContraCapaPtr contraCapa;
        std::optional<QString> baseDir;
        bool modoEdicao = true;
        QString fonteContraCapa = QStringLiteral("Trovaleza");
        bool positionMode = false;
        double margemCapaPercent = 0; // the cover's imagemMargemPercent
        bool featureImageEditing = true;
    };
    struct Callbacks {
        std::function<void()> onLogoTap;
        std::function<void()> onApoioTap;
        std::function<void()> onEditLogo;
        std::function<void()> onEditApoio;
        // "biografia", "contatos"; "logo"/"apoio" for a picture tap in position mode; none just
        // before a picture picker opens.
        std::function<void(const std::optional<QString>& field)> onFieldFocus;
    };

    // The border frames of "assets/" come from `assets`.
    explicit ContraCapaWidget(SharedAssets assets, QWidget* parent = nullptr);

    // Updates the items in place; fields whose text differs from the record take it at once.
    void setInputs(Inputs inputs);
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    const Inputs& inputs() const { return m_in; }

    bool editavel() const {
        return m_in.modoEdicao && m_in.contraCapa && !m_in.contraCapa->isBloqueada();
    }
    const ContraCapaLayout& currentLayout() const { return *m_layout; }
    // How far the biography is scrolled, and how far it can be.
    double biografiaScroll() const { return m_bioArea->scrollOffset(); }
    double biografiaMaxScroll() const { return m_bioArea->maxScroll(); }
    QList<TextoForaDaCaixa> textosForaDaCaixa() const override;

private:
    void relayout();
    void tapPicture(const QString& word, const std::function<void()>& picker);

    SharedAssets m_assets;
    Inputs m_in;
    Callbacks m_callbacks;
    std::optional<ContraCapaLayout> m_layout;
    ScrollAreaItem* m_bioArea;
    OverflowSignItem* m_bioOverflow; // the biography's scroll bar while its text goes on
    PageTextField* m_bio;
    PageTextField* m_contatos;
    PictureBoxItem* m_logo;
    PictureBoxItem* m_apoio;
    CropButtonItem* m_logoCrop;
    CropButtonItem* m_apoioCrop;
    LockBadgeItem* m_badge;
    DecorationItem* m_border;
    QString m_borderKey;
};

} // namespace trovaleza::pageviews
