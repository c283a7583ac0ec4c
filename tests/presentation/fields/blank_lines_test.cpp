// Multi-line fields of the editor keep what the poet types: Return, Return gives a blank line in
// every field kind and line height, with the real store echoing, and a fast burst of keys arrives
// whole in the record.

#include "data/models/capa_bloco_model.h"
#include "data/models/capa_linha_model.h"
#include "presentation/pages/editor/editor_page_fixture.h"
#include "logic/utils/papiro_texto.h"
#include "presentation/pages/editor/papiro/papiro_view.h"
#include "presentation/widgets/editor_app_bar.h"
#include "presentation/widgets/page_views/page_view.h"
#include "presentation/widgets/visualizador_paginado.h"

#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

// Failures show the texts, not their code units (found by lookup in QString's namespace).
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace trovaleza::test {
namespace {

// One key as the keyboard delivers it: press and release, carrying its text.
void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
           const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &up);
}

// Letters (accented ones too) and spaces, one key event each; '\n' is Return.
void type(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        if (ch == u'\n') {
            press(target, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
            continue;
        }
        const QChar upper = ch.toUpper();
        const Qt::Key key = upper >= u'A' && upper <= u'Z'
                                ? Qt::Key(Qt::Key_A + (upper.unicode() - u'A'))
                                : ch == u' ' ? Qt::Key_Space
                                             : Qt::Key_unknown;
        press(target, key, Qt::NoModifier, QString(ch));
    }
}

void returnReturn(QWidget* target) {
    type(target, u"\n\n"_s);
}

void paste(QWidget* target, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    press(target, Qt::Key_V, Qt::ControlModifier);
}

CordelPtr loaded(EditorCordelBloc& bloc) {
    const auto state = bloc.stateAs<EditorCarregado>();
    return state ? state->cordel : nullptr;
}

// The steps every field goes through, each checked against the record once the store echoed:
// at the end of the text, between two stanzas, after a paste.
struct Step {
    const char* what;
    std::function<void(QWidget*)> keys;
    QString expected;
};

std::vector<Step> steps() {
    return {
        {"ao final",
         [](QWidget* w) {
             press(w, Qt::Key_A, Qt::ControlModifier); // replaces what the field held
             type(w, u"Ai sertão"_s);
             returnReturn(w);
             type(w, u"Bem-te-vi"_s);
         },
         u"Ai sertão\n\nBem-te-vi"_s},
        {"entre estrofes",
         [](QWidget* w) {
             press(w, Qt::Key_Home, Qt::ControlModifier);
             press(w, Qt::Key_End);
             returnReturn(w);
             type(w, u"Coração"_s);
         },
         u"Ai sertão\n\nCoração\n\nBem-te-vi"_s},
        {"depois de colar",
         [](QWidget* w) {
             press(w, Qt::Key_End, Qt::ControlModifier);
             returnReturn(w);
             paste(w, u"Xique-xique\nYayá"_s);
             returnReturn(w);
             type(w, u"Zabumba"_s);
         },
         u"Ai sertão\n\nCoração\n\nBem-te-vi\n\nXique-xique\nYayá\n\nZabumba"_s},
    };
}

const QStringList kStanzas = {u"Ai sertão"_s, u"Coração"_s, u"Bem-te-vi"_s,
                              u"Xique-xique\nYayá"_s, u"Zabumba"_s};

// A cover of one flexible row holding one text block (line height 1.1).
CordelModel flexibleCover(CordelModel c) {
    auto bloco = CapaBlocoModel::novoTexto(u"Bloco"_s, 16);
    c.capa = c.capa->copyWith({.tipoDiagramacao = u"flexivel"_s,
                               .linhasFlexiveis = LinhasFlexiveis{CapaLinhaModel::simples(bloco)}});
    return c;
}

struct FieldKind {
    const char* name;
    int page; // global index in the carousel
    QString key; // the flexible block's is "input_" and its id
    bool flexibleCover = false;
    std::function<QString(const CordelModel&)> record;
    QString pageTemplate = {}; // of the first inner page; "pagina_modelo_2" has a header
};

std::vector<FieldKind> fieldKinds() {
    return {
        {"corpo da página", 1, u"pagina_body"_s, false,
         [](const CordelModel& c) { return (*c.paginas)[0]->texto; }},
        {"cabeçalho da página", 1, u"pagina_header"_s, false,
         [](const CordelModel& c) { return (*c.paginas)[0]->tituloPagina.value_or(QString()); },
         u"pagina_modelo_2"_s},
        {"título da capa", 0, u"capa_titulo"_s, false,
         [](const CordelModel& c) { return c.capa->titulo; }},
        {"biografia", 3, u"contracapa_biografia"_s, false,
         [](const CordelModel& c) { return c.contraCapa->biografia; }},
        {"contatos", 3, u"contracapa_contatos"_s, false,
         [](const CordelModel& c) { return c.contraCapa->contatos; }},
        {"bloco flexível", 0, u"input_"_s, true,
         [](const CordelModel& c) { return (*c.capa->linhasFlexiveis)[0]->blocos[0]->texto; }},
    };
}

class BlankLinesTest : public EditorPageTest {
protected:
    // The field under `key` on the page at `index`, focused as a click would.
    std::pair<pageviews::PageView*, pageviews::PageTextField*> focusField(int index,
                                                                         const QString& key) {
        page->carousel()->jumpToPage(index);
        settle();
        auto* view = qobject_cast<pageviews::PageView*>(page->carousel()->pageView(index));
        if (!view)
            return {nullptr, nullptr};
        pageviews::PageTextField* field = view->field(key);
        if (!field)
            return {view, nullptr};
        view->setFocus();
        field->setFocus(Qt::MouseFocusReason);
        return {view, field};
    }
};

TEST_F(BlankLinesTest, ReturnReturnKeepsABlankLineInEveryField) {
    for (const FieldKind& kind : fieldKinds()) {
        SCOPED_TRACE(kind.name);
        CordelModel c = cordelComPaginas(2);
        if (!kind.pageTemplate.isEmpty()) {
            PaginaList paginas = *c.paginas;
            paginas[0] = paginas[0]->copyWith({.templateId = kind.pageTemplate});
            c.paginas = std::make_shared<const PaginaList>(paginas);
        }
        QString key = kind.key;
        if (kind.flexibleCover) {
            c = flexibleCover(c);
            key += (*c.capa->linhasFlexiveis)[0]->blocos[0]->id;
        }
        editor().carregado(c);
        open();
        auto [view, field] = focusField(kind.page, key);
        ASSERT_TRUE(field) << "no field " << key.toStdString();
        ASSERT_TRUE(field->elementInfo().editable);
        for (const Step& step : steps()) {
            SCOPED_TRACE(step.what);
            step.keys(view->viewport());
            settle();
            EXPECT_EQ(field->text(), step.expected);
            const CordelPtr now = loaded(editor());
            ASSERT_TRUE(now);
            EXPECT_EQ(kind.record(*now), step.expected);
        }
        EXPECT_EQ(papiro::dividirEstrofes(kind.record(*loaded(editor()))), kStanzas);
        saveScreenshot(window.get(), u"blank_lines_"_s + (kind.flexibleCover ? kind.key : key));
        page.reset();
        window.reset();
    }
}

TEST_F(BlankLinesTest, PapiroKeepsEveryStanzaThroughTheSplit) {
    SettingsModel s;
    s.adjustmentsPanelOpen = false;
    s.featureFlags.set(u"modo_papiro"_s, true);
    fixedSettings().set(s);
    editor().carregado(cordelComPaginas(2));
    open();
    auto* toggle = page->appBar()->findChild<QToolButton*>(u"papiro"_s);
    ASSERT_TRUE(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->findChild<PapiroView*>() != nullptr; }));
    settle();
    QTextEdit* editorField = page->findChild<PapiroView*>()->editor();
    editorField->setFocus();
    for (const Step& step : steps()) {
        SCOPED_TRACE(step.what);
        step.keys(editorField);
        settle();
        EXPECT_EQ(editorField->toPlainText(), step.expected);
    }
    saveScreenshot(window.get(), u"blank_lines_papiro"_s);
    const QStringList stanzas = papiro::dividirEstrofes(editorField->toPlainText());
    EXPECT_EQ(stanzas, kStanzas);
    // At two stanzas a page, every stanza lands on a page of its own group, none joined.
    EXPECT_EQ(papiro::agruparEstrofes(stanzas, 2),
              QStringList({u"Ai sertão\n\nCoração"_s, u"Bem-te-vi\n\nXique-xique\nYayá"_s,
                           u"Zabumba"_s}));
}

// Every line height and alignment the page views lay fields out with.
TEST(BlankLinesField, ReturnReturnGivesABlankLineAtEveryLineHeight) {
    applyTheme();
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QFont font = pageviews::pageFont(u"Trovaleza"_s, 12, false);
    for (const std::optional<double> height : {std::optional<double>{}, std::optional(12.0),
                                               std::optional(12.0 * 1.1), std::optional(18.0)})
        for (const Qt::Alignment align : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignJustify}) {
            SCOPED_TRACE(testing::Message() << height.value_or(0) << " " << int(align));
            auto* field = new pageviews::PageTextField;
            scene.addItem(field);
            field->setStyle({.font = font, .alignment = align, .lineHeight = height}, 12,
                            QRectF(0, 0, 200, 200));
            field->setFieldState(true, true);
            field->setFocus();
            type(view.viewport(), u"A\n\nB\n\n\nC"_s);
            EXPECT_EQ(field->text(), u"A\n\nB\n\n\nC"_s);
            // The blank lines take room as the layout measures it.
            EXPECT_EQ(pageviews::measureText(field->text(), {.font = font, .lineHeight = height},
                                             200)
                          .lines,
                      6);
            delete field;
        }
}

// Echoes of the store reach a field late and more than once: states published for other changes
// repeat the text the store holds. None of them may undo what was typed since.
TEST(BlankLinesField, LateAndRepeatedEchoesNeverOverwriteTyping) {
    applyTheme();
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* field = new pageviews::PageTextField;
    scene.addItem(field);
    field->setPlainText(u"x"_s);
    field->setStyle({.font = pageviews::pageFont(u"Trovaleza"_s, 12, false)}, 12,
                    QRectF(0, 0, 200, 200));
    field->setFieldState(true, true);
    QStringList sent;
    field->onEdited = [&](const QString& t) {
        field->noteSent(t);
        sent << t;
    };
    field->setFocus();
    QTextCursor end = field->textCursor();
    end.movePosition(QTextCursor::End);
    field->setTextCursor(end);

    type(view.viewport(), u"a"_s);     // sent "xa"
    field->syncWithRecord(u"x"_s);     // a state from before the key
    type(view.viewport(), u"b"_s);     // sent "xab"
    field->syncWithRecord(u"xa"_s);    // the first key arrives
    field->syncWithRecord(u"xa"_s);    // and is published again with another change
    type(view.viewport(), u"\n\nc"_s); // three more sends
    field->syncWithRecord(u"xab"_s);
    field->syncWithRecord(u"xab"_s);
    EXPECT_EQ(field->text(), u"xab\n\nc"_s);
    EXPECT_EQ(field->textCursor().position(), field->text().size()); // the caret stayed put
    for (const QString& t : sent.mid(2)) // the rest of the echoes, in order
        field->syncWithRecord(t);
    EXPECT_EQ(field->text(), u"xab\n\nc"_s);

    // A change the field never sent (the store's undo) is taken.
    field->syncWithRecord(u"xa"_s);
    EXPECT_EQ(field->text(), u"xa"_s);
    delete field;
}

// 500 keys at 1 ms spacing, the store and the screen running between them, arrive whole.
TEST_F(BlankLinesTest, ABurstOfKeysArrivesWholeInTheRecord) {
    editor().carregado(cordelComPaginas(2));
    open();
    auto [view, field] = focusField(1, u"pagina_body"_s);
    ASSERT_TRUE(field);
    press(view->viewport(), Qt::Key_A, Qt::ControlModifier);
    // Verses of accented words, stanzas parted by blank lines.
    const QString verses = u"Não há ó gente ó não\nSertão de já\n\n"_s;
    QString expected;
    for (int i = 0; i < 500; ++i) {
        const QString key = verses.mid(i % verses.size(), 1);
        type(view->viewport(), key);
        expected += key;
        QTest::qWait(1);
    }
    settle();
    EXPECT_EQ(field->text(), expected);
    EXPECT_EQ((*loaded(editor())->paginas)[0]->texto, expected);
}

} // namespace
} // namespace trovaleza::test
