#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;

class QScrollArea;
class QToolButton;

namespace trovaleza {

class SettingsBloc;

// The editor's top bar: file commands, undo and redo, the print and export menu, the papiro
// switch, the catalogue data and the adjustments switch, with the booklet's title at the right.
// It keeps no state of its own beyond what the editor screen tells it; it reads only the
// "modo_papiro" feature switch from the settings store. 68 high; below 820 of its own width the
// papiro, catalogue and adjustments commands move into a "Mais" menu; from 680 the title shows.
class EditorAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 68;
    static constexpr int kCompactBelow = 820;
    static constexpr int kTitleFrom = 680;
    static constexpr int kMenuOffset = 56;

    struct Actions {
        std::function<void()> onOpen, onSave, onSaveAs;
        std::function<void()> onCoverPdf, onInnerPdf, onEbookPdf, onEpub;
        std::function<void()> onTogglePapiro, onMetadata, onToggleAdjustments;
        std::function<void()> onUndo, onRedo;
    };

    EditorAppBar(SettingsBloc& settings, Actions actions, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setPapiroMode(bool on);
    void setCanUndo(bool on);
    void setCanRedo(bool on);

    bool isCompact() const { return m_compact; }
    bool isTitleShown() const;
    // Runs the command a menu value names ("abrir", "salvar", "salvar_como", "desfazer",
    // "refazer", "capa", "miolo", "pdf_ebook", "epub_ebook", "metadados", "tools", "papiro");
    // anything else does nothing.
    void handleMenuSelection(const QString& value);
    // The two menus as the buttons open them (the caller owns them); each action's data is its
    // menu value.
    QMenu* buildPrintMenu(QWidget* parent) const;
    QMenu* buildMoreMenu(QWidget* parent) const;
    // The menu last opened by a button, while it is open.
    QMenu* openMenu() const { return m_openMenu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* addButton(const QString& icon, const QString& label, const QString& objectName);
    void popupMenu(QToolButton* button, QMenu* menu);
    void relayout();
    void applyColours();
    void updateTitleText();
    bool papiroFlag() const;
    QColor enabledColour() const;
    QColor disabledColour() const;
    void run(const std::function<void()>& fn) const;

    SettingsBloc& m_settings;
    Actions m_actions;
    QString m_title;
    bool m_papiroMode = false;
    bool m_canUndo = false;
    bool m_canRedo = false;
    bool m_compact = false;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QLabel* m_titleLabel = nullptr;
    QToolButton* m_abrir = nullptr;
    QToolButton* m_salvar = nullptr;
    QToolButton* m_salvarComo = nullptr;
    QToolButton* m_desfazer = nullptr;
    QToolButton* m_refazer = nullptr;
    QToolButton* m_imprimir = nullptr;
    QToolButton* m_mais = nullptr;
    QToolButton* m_papiro = nullptr;
    QToolButton* m_metadados = nullptr;
    QToolButton* m_ajustes = nullptr;
    QPointer<QMenu> m_openMenu;
};

} // namespace trovaleza
