#pragma once

#include "data/models/settings_model.h"
#include "logic/bloc/tts_state.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace trovaleza {

// What the adjustments tools show: the values of the page on screen and of the booklet, as the
// editor has them at its latest redraw.
struct ToolbarInputs {
    bool isSidePanel = false;
    int paginaAtual = 0;  // global index: 0 cover, 1..totalPaginas inner pages, then back cover
    int totalPaginas = 0; // inner pages
    std::optional<QString> selectedFieldKey;
    std::optional<double> currentFontSize;
    std::optional<QString> currentTextAlign;
    std::optional<bool> currentBold;
    std::optional<double> currentLineHeight;
    QString currentFont;
    double marginLeftPercent = 0.0;
    double marginTopPercent = 0.0;
    double coverMarginPercent = 0.0;
    bool fitToHeight = false;
    bool isFullScreenCover = false;
    bool isTemplate = false;
    bool mostrarBorda = true;
    std::optional<QString> tipoDiagramacao;
    // Cover element offsets.
    double autorOffsetY = 0.0;
    double tituloOffsetY = 0.0;
    double imagemOffsetY = 0.0;
    double rodapeOffsetY = 0.0;
    // Back-cover element offsets.
    double biografiaOffsetY = 0.0;
    double logoOffsetY = 0.0;
    double imagensApoioOffsetY = 0.0;
    double contatosOffsetY = 0.0;
    double rowSpacing = 2.0;
    std::optional<double> columnProportion;
    bool isPageLocked = false;
    bool hasPassword = false;
    bool useButtonsInsteadOfSliders = false;
    bool featureFlexibleCoverDiagram = false;
    bool featureBloqueioEdicao = false;
    // The settings' feature switches; an absent one is off.
    FeatureFlags featureFlags;
    // The reading-aloud store's status.
    TtsStateStatus ttsStatus = TtsStateStatus::stopped;

    bool isCover() const { return paginaAtual == 0; }
    bool isBackCover() const { return paginaAtual == totalPaginas + 1; }
    bool isCoverOrBackCover() const { return isCover() || isBackCover(); }
    bool flag(const QString& name) const { return featureFlags.value(name); }
    bool operator==(const ToolbarInputs&) const = default;
};

// What the tools do: one callback per editing operation; an empty one is not offered where the
// tools say so (the column share) and does nothing elsewhere.
struct ToolbarActions {
    std::function<void(std::optional<double> size, std::optional<QString> align,
                       std::optional<bool> bold)>
        onUpdateStyle;
    std::function<void(double)> onUpdateLineHeight;
    std::function<void(const QString&)> onFontChanged;
    std::function<void(std::optional<double> left, std::optional<double> top)> onMarginsChanged;
    std::function<void(double)> onCoverMarginChanged;
    std::function<void()> onToggleFitToHeight;
    std::function<void()> onAddPage;
    std::function<void()> onDeleteCurrentPage;
    std::function<void()> onChangeTemplate;
    std::function<void()> onChooseBorder;
    std::function<void()> onApplyStyleToAll;
    std::function<void()> onAddFlexibleRow;
    std::function<void(bool)> onMostrarBordaChanged;
    std::function<void(bool)> onTemplateFlagChanged;
    std::function<void(const QString& element, double offset)> onCapaOffsetChanged;
    std::function<void(const QString& element, double offset)> onContraCapaOffsetChanged;
    std::function<void(const QString&)> onTipoDiagramacaoChanged;
    std::function<void(double)> onRowSpacingChanged;
    std::function<void(double)> onColumnProportionChanged;
    std::function<void()> onTogglePageLock;
    std::function<void()> onLockAll;
    std::function<void()> onUnlockAll;
    std::function<void()> onSetPassword;
    std::function<void()> onChangePassword;
    std::function<void()> onRemovePassword;
    // Reading aloud: the play/pause and stop buttons.
    std::function<void()> onPlayPause;
    std::function<void()> onStop;
    std::function<void(const std::optional<QString>&)> onMenuChanged;
    std::function<void()> onClose;
};

// The adjustments tools of the page on screen: a low bar of sections along the bottom of the
// editor, or (isSidePanel) a tall panel of cards. They keep only their menu state (the open
// section and the element chosen for positioning); every value shown is the latest input, and
// a control sends its change through the actions without changing anything itself. Values are
// set under signal blockers, so only the user's input sends.
class EditorCompactToolbar : public QFrame {
    Q_OBJECT
public:
    static const QStringList& coverElements();     // "titulo", "autor", "imagem", "rodape"
    static const QStringList& backCoverElements(); // "biografia", "logo", "apoio", "contatos"

    explicit EditorCompactToolbar(ToolbarActions actions, QWidget* parent = nullptr);
    ~EditorCompactToolbar() override;

    void setInputs(const ToolbarInputs& inputs);
    const ToolbarInputs& inputs() const { return m_inputs; }

    const std::optional<QString>& activeMenu() const { return m_activeMenu; }
    const QString& selectedElement() const { return m_selectedElement; }
    // As new tools: the main row and "titulo" (the tools were closed).
    void resetState();

private:
    friend class EditorCompactToolbarTestAccess;
    using Binder = std::function<void()>;

    void setActiveMenu(std::optional<QString> menu);
    void follow(const ToolbarInputs& previous, const ToolbarInputs& next);
    QString structureKey() const;
    void rebuild();
    void bindAll();
    // Runs `binder` now and at every later input that keeps the structure.
    void bind(Binder binder);

    // Bottom bar.
    QWidget* buildBottomBar();
    QWidget* buildMainRow();
    QWidget* buildSectionRow();
    QWidget* buildTextoContent();
    QWidget* buildMargensContent();
    QWidget* buildPaginasContent();

    // Side panel.
    QWidget* buildSidePanel();
    QWidget* buildSidePanelHeader(QWidget* panel);
    QWidget* buildSidePanelCards();
    QWidget* buildSidePanelSection(const QString& title, QWidget* content);
    QWidget* buildStyleCard();
    void addSizeRow(QWidget* card, QVBoxLayout* layout);
    void addAlignRow(QVBoxLayout* layout);
    void addLineHeightRow(QWidget* card, QVBoxLayout* layout);
    void addFontRow(QWidget* card, QVBoxLayout* layout);
    void addApplyToAllButton(QWidget* card, QVBoxLayout* layout);
    QWidget* buildLayoutCard();
    void addLayoutKindRadios(QWidget* card, QVBoxLayout* layout, const QString& tipo);
    void addRowSpacingRow(QWidget* card, QVBoxLayout* layout);
    void addColumnSharesRow(QWidget* card, QVBoxLayout* layout);
    void addAddRowButton(QWidget* card, QVBoxLayout* layout);
    QWidget* buildTemplatesCard();
    QWidget* buildMarginsCard();
    using MarginCaption = std::function<QString(const ToolbarInputs&)>;
    using MarginValue = std::function<double(const ToolbarInputs&)>;
    // A caption over a slider, both following the inputs.
    void addMarginSlider(QWidget* card, QVBoxLayout* layout, const QString& name, double min,
                         double max, MarginCaption caption, MarginValue value,
                         std::function<void(double)> send);
    void addCoverMarginSlider(QWidget* card, QVBoxLayout* layout);
    void addPageMarginSliders(QWidget* card, QVBoxLayout* layout);
    void addFitToHeightBox(QWidget* card, QVBoxLayout* layout);
    QWidget* buildLockCard();
    void addPageLockRow(QWidget* card, QVBoxLayout* layout);
    void addLockAllButtons(QWidget* card, QVBoxLayout* layout);
    void addPasswordButtons(QWidget* card, QVBoxLayout* layout);
    void addSetPasswordButton(QWidget* card, QVBoxLayout* layout);

    // Shared by both.
    QWidget* buildSizeStepper();
    QToolButton* buildAlignButton(const QString& word);
    QToolButton* buildBoldButton();
    QComboBox* buildFontChooser(QWidget* parent);
    QWidget* buildPosicaoContent();
    QWidget* buildVozContent();
    void fillVozRow(QWidget* row, QHBoxLayout* layout);

    // The element the position controls move: `selectedElement`, made one of the page kind's.
    const QString& positionElement();
    double currentOffset(const QString& element) const;

    ToolbarActions m_actions;
    ToolbarInputs m_inputs;
    bool m_hasInputs = false;
    std::optional<QString> m_activeMenu;
    QString m_selectedElement = QStringLiteral("titulo");

    QString m_builtKey;
    QVBoxLayout* m_root = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr; // the side panel's cards or the open section's row
    std::vector<Binder> m_binders;
};

} // namespace trovaleza
