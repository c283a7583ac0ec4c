#pragma once

#include "core/assets/shared_assets.h"
#include "data/models/capa_linha_model.h"
#include "presentation/widgets/page_views/page_view.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace trovaleza::pageviews {

// ---------------------------------------------------------------------------------------------
// Layout of the flexible cover and back cover (pure: inputs in, page units out).

struct CapaFlexivelLayoutInput {
    const LinhasFlexiveis& linhas;
    bool mostrarBorda = true;
    double margemPercent = 0;
    bool editavel = true; // the split handle (14 wide) stands between two blocks, else a gap of 8
    QString fonte;
    // Text of a block's field where it is ahead of the record; none: the record's.
    std::function<std::optional<QString>(const QString& blocoId)> textoAtual;
    double scroll = 0; // how far the column is scrolled up
};

struct FlexBlocoLayout {
    QString id;
    bool imagem = false;
    QRectF rect;      // the block (a text block's container)
    QRectF fieldRect; // a text block's field, inside its side padding
    TextStyle style;
    double fontUnits = 0;
};

struct FlexLinhaLayout {
    QString id;
    QRectF rect;
    QList<FlexBlocoLayout> blocos; // at most two
    std::optional<QRectF> handle;  // between two blocks while editable
    int share = 50;                // the left block's percent of a two-block row
};

struct CapaFlexivelLayout {
    QRectF frame;   // inside the outer margin: the frame decoration covers it
    QRectF content; // inside the frame's padding: the rows' column
    QList<FlexLinhaLayout> linhas;
    double contentHeight = 0; // the column's full height
    QRectF badge;
};

inline constexpr double kFlexDefaultPictureHeight = 180;
inline const QString kFlexEmptyText =
    QStringLiteral("Nenhum elemento adicionado na capa flexível.\n\nUse o painel de Ajustes para "
                   "adicionar elementos.");

// The left block's share in percent: flex-weighted, 50 when both weigh less than 1 together,
// kept within 20..80.
int flexShare(qint64 leftFlex, qint64 rightFlex);
// Alignment of a flexible text: "left", "right", "justify", anything else centred.
Qt::Alignment flexTextAlign(const QString& word);

CapaFlexivelLayout layoutCapaFlexivel(const CapaFlexivelLayoutInput& in);

// ---------------------------------------------------------------------------------------------

class FlexButtonItem;
class FlexHandleItem;

// The flexible layout of a cover or back cover: rows of one or two text or picture blocks,
// edited in place. Every change is handed out as the complete new row list; typing writes the
// block's text in place and hands out the same list again.
//
// Element keys: "flex_frame", "flex_vazio", "lock_badge", "linha_<id>", "linha_<id>_split",
// "linha_<id>_subir", "linha_<id>_descer", "linha_<id>_excluir", "bloco_container_<id>",
// "input_<id>" (also a field), "bloco_img_<id>", "bloco_img_<id>_altura", "bloco_img_<id>_menos",
// "bloco_img_<id>_mais", "bloco_img_<id>_trocar", "bloco_img_<id>_remover", "flexivel_rolagem"
// (the bar beside the column while its rows run past it).
class CapaFlexivelWidget : public PageView {
    Q_OBJECT
public:
    struct Inputs {
        LinhasFlexiveis linhas;
        std::optional<QString> baseDir;
        bool modoEdicao = true;
        bool isBloqueada = false;
        QString fonte = QStringLiteral("Trovaleza");
        bool mostrarBorda = true;
        std::optional<QString> bordaUrl;
        double margemPercent = 0;
    };
    struct Callbacks {
        std::function<void(const LinhasFlexiveis&)> onRowsChanged;
        std::function<void(const QString& bloco)> onBlockSelected; // "bloco_<id>"
        // The open-file dialog for a block picture (jpg, jpeg, png, webp); none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>()> pickImage;
    };

    static inline const QStringList kImageExtensions = {
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("webp")};

    // The pictures and frames of "assets/" come from `assets`.
    explicit CapaFlexivelWidget(SharedAssets assets, QWidget* parent = nullptr);
    ~CapaFlexivelWidget() override;

    void setInputs(Inputs inputs);
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    const Inputs& inputs() const { return m_in; }
    bool isEditable() const { return m_in.modoEdicao && !m_in.isBloqueada; }
    const CapaFlexivelLayout& currentLayout() const { return m_layout; }
    // Text blocks lying outside the column, at its present scroll.
    QList<TextoForaDaCaixa> textosForaDaCaixa() const override;
    const std::optional<QString>& hoveredLinhaId() const { return m_hoveredLinha; }
    const std::optional<QString>& hoveredBlocoId() const { return m_hoveredBloco; }

    // Block and row operations, on the rows the view holds now.
    void moverLinha(const QString& linhaId, int step);
    void excluirLinha(const QString& linhaId);
    void alterarAltura(const QString& blocoId, double delta);
    void removerImagem(const QString& blocoId);
    QCoro::Task<> escolherImagem(QString blocoId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Drag {
        QString linhaId;
        int p0 = 50;
        double startX = 0;
        double width = 0;
    };

    void rebuild();
    // The sections a rebuild adds, top to bottom; each item it adds goes through add().
    template <class Item> Item* add(const QString& key, Item* item);
    void layOutColumn(bool edit);
    bool clampScroll(); // true when the scroll was past what the column needs
    void addFrame();
    void addOverflowSign();
    void dropHiddenFields();
    void addRows(bool edit);
    void addPictureBlock(const FlexBlocoLayout& bl, const CapaBlocoPtr& bloco, const QRectF& clip,
                         bool edit);
    void addPictureControls(const FlexBlocoLayout& bl, const CapaBlocoPtr& bloco);
    void addTextBlock(const FlexBlocoLayout& bl, const CapaBlocoPtr& bloco, const QRectF& clip,
                      bool edit);
    void addSplitHandle(const QString& rowKey, const FlexLinhaLayout& row);
    void addRowControls(const QString& rowKey, const FlexLinhaLayout& row, bool canRise,
                        bool canSink);
    void addEmptyText();
    void addLockBadge();
    void applyHover();
    void setHoveredLinha(const std::optional<QString>& id);
    void setHoveredBloco(const std::optional<QString>& id);
    void beginSplitDrag(const QString& linhaId, double sceneX);
    void dragTo(double sceneX);
    void replaceBloco(const QString& blocoId,
                      const std::function<CapaBlocoPtr(const CapaBlocoModel&)>& change);
    void emitRows(const LinhasFlexiveis& linhas);
    CapaBlocoPtr findBloco(const QString& blocoId) const;
    // The block's field; a new one is made empty (`fresh` set), to take its text once styled.
    PageTextField* fieldFor(const CapaBlocoPtr& bloco, bool& fresh);
    void dropItems();

    SharedAssets m_assets;
    Inputs m_in;
    Callbacks m_callbacks;
    CapaFlexivelLayout m_layout;
    std::optional<QString> m_hoveredLinha;
    std::optional<QString> m_hoveredBloco;
    std::optional<Drag> m_drag;
    double m_scroll = 0;
    QStringList m_itemKeys;                           // the rebuilt items (not the fields)
    QHash<QString, QPointer<PageTextField>> m_fields; // block id → field, kept across rebuilds
    QHash<QString, CapaBlocoPtr> m_fieldBlocks;       // the block each field writes into
    // Controls shown only while the pointer is over their row or block.
    QHash<QString, QList<QGraphicsItem*>> m_rowControls;
    QHash<QString, QList<QGraphicsItem*>> m_blockControls;
};

} // namespace trovaleza::pageviews
