/*
 * Builds the adjustments tools inside a window owned by the test and records every action call as
 * a Sent, so tests drive widgets by object name and compare what was reported. recordingActions()
 * fills each ToolbarActions callback with a lambda that appends to sent. innerPage(), cover() and
 * backCover() give starting inputs for the three page kinds. show() creates the window and toolbar
 * on its first call only and afterwards just feeds new inputs and a size, so widget pointers can
 * be compared across calls. The lookup helpers give null, false, empty lists or a placeholder text
 * for a missing widget, so a check fails rather than crashing.
 */
#pragma once

// The adjustments tools in a window of their own, with every action recorded.

#include "presentation/support/widget_support.h"
#include "presentation/widgets/tools/editor_compact_toolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace trovaleza {

class EditorCompactToolbarTestAccess {
public:
    // Opens a section by name through setActiveMenu, with no menu button pressed.
    static void open(EditorCompactToolbar& tools, const QString& menu) {
        tools.setActiveMenu(menu);
    }
};

} // namespace trovaleza

namespace trovaleza::test {

// One call of an action: its name and what it was given.
struct Sent {
    QString action;
    // a and b hold numeric arguments in order, word a text one and flag a boolean; a field left
    // unset means the call had no such argument or passed it empty.
    std::optional<double> a;
    std::optional<double> b;
    std::optional<QString> word;
    std::optional<bool> flag;
};

class ToolbarTest : public ::testing::Test {
protected:
    // The theme is applied before show() builds any widget.
    ToolbarTest() { applyTheme(); }

    ToolbarActions recordingActions() {
        ToolbarActions x;
        // Makes the recorder for callbacks with no arguments; the name is a string literal kept as
        // a pointer and converted on each call.
        const auto plain = [this](const char* name) {
            // Every lambda captures this, so the toolbar's actions write into this fixture's sent.
            return [this, name] { sent.push_back({.action = QString::fromLatin1(name)}); };
        };
        x.onUpdateStyle = [this](std::optional<double> s, std::optional<QString> al,
                                 std::optional<bool> b) {
            // Style keeps the size in a, the alignment in word and bold in flag, each of which may
            // be empty.
            sent.push_back({.action = "style", .a = s, .word = al, .flag = b});
        };
        x.onUpdateLineHeight = [this](double v) {
            sent.push_back({.action = "lineHeight", .a = v});
        };
        x.onFontChanged = [this](const QString& f) {
            sent.push_back({.action = "font", .word = f});
        };
        x.onMarginsChanged = [this](std::optional<double> l, std::optional<double> t) {
            sent.push_back({.action = "margins", .a = l, .b = t});
        };
        x.onCoverMarginChanged = [this](double v) {
            sent.push_back({.action = "coverMargin", .a = v});
        };
        x.onToggleFitToHeight = plain("fit");
        x.onAddPage = plain("addPage");
        x.onDeleteCurrentPage = plain("deletePage");
        x.onChangeTemplate = plain("template");
        x.onChooseBorder = plain("border");
        x.onApplyStyleToAll = plain("applyAll");
        x.onAddFlexibleRow = plain("addRow");
        x.onMostrarBordaChanged = [this](bool v) {
            sent.push_back({.action = "mostrarBorda", .flag = v});
        };
        x.onTemplateFlagChanged = [this](bool v) {
            sent.push_back({.action = "templateFlag", .flag = v});
        };
        x.onCapaOffsetChanged = [this](const QString& w, double v) {
            sent.push_back({.action = "capaOffset", .a = v, .word = w});
        };
        x.onContraCapaOffsetChanged = [this](const QString& w, double v) {
            sent.push_back({.action = "contraCapaOffset", .a = v, .word = w});
        };
        x.onTipoDiagramacaoChanged = [this](const QString& w) {
            sent.push_back({.action = "tipo", .word = w});
        };
        x.onRowSpacingChanged = [this](double v) { sent.push_back({.action = "spacing", .a = v}); };
        x.onColumnProportionChanged = [this](double v) {
            sent.push_back({.action = "columns", .a = v});
        };
        x.onTogglePageLock = plain("toggleLock");
        x.onLockAll = plain("lockAll");
        x.onUnlockAll = plain("unlockAll");
        x.onSetPassword = plain("setPassword");
        x.onChangePassword = plain("changePassword");
        x.onRemovePassword = plain("removePassword");
        x.onPlayPause = plain("playPause");
        x.onStop = plain("stop");
        x.onMenuChanged = [this](const std::optional<QString>& m) {
            sent.push_back({.action = "menu", .word = m});
        };
        x.onClose = plain("close");
        return x;
    }

    // Inputs of an inner page of a three-page booklet, its body selected.
    static ToolbarInputs innerPage() {
        ToolbarInputs in;
        // Page 0 is the cover and pages 1..3 are inner pages, so backCover() uses index 4.
        in.paginaAtual = 1;
        in.totalPaginas = 3;
        in.selectedFieldKey = QStringLiteral("pagina_body");
        in.currentFontSize = 18;
        in.currentTextAlign = QStringLiteral("justify");
        in.currentBold = false;
        in.currentFont = QStringLiteral("Trovaleza");
        in.marginLeftPercent = 29.4;
        in.marginTopPercent = 20.8;
        in.coverMarginPercent = 5;
        in.featureFlags = FeatureFlags::defaults();
        return in;
    }
    static ToolbarInputs cover() {
        ToolbarInputs in = innerPage();
        in.paginaAtual = 0;
        in.selectedFieldKey.reset();
        in.currentFontSize = 0.08;
        in.currentTextAlign.reset();
        in.currentBold = true;
        in.tipoDiagramacao = QStringLiteral("classica");
        return in;
    }
    static ToolbarInputs backCover() {
        ToolbarInputs in = innerPage();
        in.paginaAtual = 4;
        in.selectedFieldKey.reset();
        in.currentFontSize = 12;
        in.currentTextAlign = QStringLiteral("center");
        in.tipoDiagramacao = QStringLiteral("classica");
        return in;
    }
    static void setFlag(ToolbarInputs& in, const char* name, bool on) {
        in.featureFlags.set(QString::fromLatin1(name), on);
    }

    EditorCompactToolbar& show(const ToolbarInputs& in, QSize size = QSize(900, 95)) {
        // Created on the first call only; later calls keep the same widgets and only feed them new
        // inputs.
        if (!window) {
            window = std::make_unique<QWidget>();
            // The toolbar is a child of the window and is deleted along with it when the fixture's
            // window goes.
            toolbar = new EditorCompactToolbar(recordingActions(), window.get());
        }
        toolbar->setInputs(in);
        window->resize(size);
        toolbar->resize(size);
        window->show();
        // Lets layout and pending updates run before the test inspects widgets.
        QApplication::processEvents();
        return *toolbar;
    }
    // Opens a bottom-bar section through its button (and forgets that action).
    void open(const QString& menu) {
        click(QStringLiteral("menu_") + menu);
        QApplication::processEvents();
        sent.clear();
    }

    // findChild searches all descendants by object name and gives null when none has that name and
    // type.
    template <typename T = QWidget> T* find(const QString& name) const {
        return toolbar->findChild<T*>(name);
    }
    bool has(const QString& name) const { return find(name) != nullptr; }
    void click(const QString& name) {
        auto* b = find<QAbstractButton>(name);
        // A failed ASSERT returns from click() only, so the test goes on with the failure
        // recorded.
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    }
    QString text(const QString& name) const {
        auto* l = find<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    bool enabled(const QString& name) const {
        auto* w = find(name);
        // A missing widget counts as disabled.
        return w && w->isEnabled();
    }
    QStringList comboItems(const QString& name) const {
        QStringList out;
        if (auto* c = find<QComboBox>(name))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        return out;
    }
    // The titles of the side panel's cards, in order.
    QStringList cardTitles() const {
        QStringList out;
        for (QWidget* w : toolbar->findChildren<QWidget*>(QStringLiteral("card")))
            out << w->property("cardTitle").toString();
        return out;
    }
    const Sent& only() const {
        // Flags any count other than one. With several calls it returns the last; with none it
        // returns a static empty Sent, so callers read unset fields rather than past the end.
        EXPECT_EQ(sent.size(), 1u);
        static const Sent none;
        return sent.empty() ? none : sent.back();
    }

    // Every recorded action call, in order; tests clear it before the presses they check.
    std::vector<Sent> sent;
    std::unique_ptr<QWidget> window;
    // Owned by window and null until the first show().
    EditorCompactToolbar* toolbar = nullptr;
};

} // namespace trovaleza::test
