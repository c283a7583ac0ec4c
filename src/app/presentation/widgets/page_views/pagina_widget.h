#pragma once

#include "data/models/pagina_model.h"
#include "logic/bloc/editor_cordel_event.h"
#include "presentation/widgets/page_views/page_layout.h"
#include "presentation/widgets/page_views/page_view.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace trovaleza::pageviews {

// One inner page: header, divider, picture box, verses and page number as its page template
// says. Every edit goes to the editor store as an event; the view never changes the record.
//
// Element keys: "pagina_header", "pagina_divider", "pagina_imagem", "pagina_imagem_crop",
// "pagina_body", "pagina_numero", "lock_badge". Fields: "pagina_header", "pagina_body".
class PaginaWidget : public PageView {
    Q_OBJECT
public:
    struct Inputs {
        PaginaPtr pagina;
        int indice = 0; // inner index, carried by the events
        std::optional<QString> baseDir;
        bool modoEdicao = true;
        QString fonteMiolo = QStringLiteral("Trovaleza");
        double marginLeftPercent = 29.4;
        double marginTopPercent = 20.8;
        bool featureImageEditing = true; // the setting "FeatureImageEditing"
    };
    struct Callbacks {
        std::function<void()> onImageTap;
        std::function<void()> onEditImage;
        std::function<void(const QString& field)> onFieldFocus; // "header" or "body"
        // Where the view sends its edits (the editor store's add()).
        std::function<void(AtualizarTituloPagina)> sendTitulo;
        std::function<void(AtualizarTextoPagina)> sendTexto;
    };

    explicit PaginaWidget(QWidget* parent = nullptr);

    // Updates the items in place (focus, caret and the fields' own undo survive); the fields
    // are made anew when another page number comes to this place.
    void setInputs(Inputs inputs);
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    const Inputs& inputs() const { return m_in; }

    bool editavel() const { return m_in.modoEdicao && m_in.pagina && !m_in.pagina->isBloqueada(); }
    // How far the verses are scrolled inside the body's area, and how far they can be.
    double bodyScroll() const { return m_bodyArea ? m_bodyArea->scrollOffset() : 0; }
    double bodyMaxScroll() const { return m_bodyArea ? m_bodyArea->maxScroll() : 0; }
    // The layout the items stand in now.
    const PaginaLayout& currentLayout() const { return *m_layout; }
    QList<TextoForaDaCaixa> textosForaDaCaixa() const override;

private:
    friend class PaginaWidgetTestAccess;
    void relayout();
    // Gives the verses field the height of its text within the laid out body.
    void fitBody();
    PageTextField* makeField(const QString& key, const QString& text);

    Inputs m_in;
    Callbacks m_callbacks;
    std::optional<PaginaLayout> m_layout;
    QPointer<PageTextField> m_header;
    QPointer<PageTextField> m_body;
    ScrollAreaItem* m_bodyArea = nullptr; // the verses scroll inside the body's area
    PageTextField* m_numero;
    DecorationItem* m_divider;
    PictureBoxItem* m_imagem;
    CropButtonItem* m_crop;
    LockBadgeItem* m_badge;
    OverflowSignItem* m_bodySign; // beside the body while verses run past it
    int m_layoutPasses = 0; // for tests: how often the items were laid out
};

} // namespace trovaleza::pageviews
