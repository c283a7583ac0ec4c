/*
 * Tests the cover row and block models. Factories make new ids with "linha_" or "bloco_" prefixes
 * and fixed defaults. copyWith keeps ids and gives a copied row its own blocks. fromJson fills
 * read defaults and makes a digits-only id when none is given. The block kind keeps any unknown
 * word, so it can be written back as read. The last test checks that generated read ids rise
 * within each thread and never repeat across four threads.
 */
#include "data/models/capa_linha_model.h"

#include <gtest/gtest.h>

#include <QSet>

#include <thread>
#include <vector>

using namespace trovaleza;
using namespace Qt::Literals::StringLiterals;

namespace {
json::Json parse(const char* text) {
    return json::parseObject(QByteArray(text));
}

// An empty string is not digits-only, so a missing id cannot pass the check.
bool digitsOnly(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
} // namespace

TEST(CapaLinhaModel, FactoriesMakeDistinctIdsAndTheirDefaults) {
    QSet<QString> ids;
    for (int i = 0; i < 1000; ++i) {
        // Only the rows' ids and the text blocks' ids go into the set: 1000 of each, 2000 in all;
        // the image blocks' ids are not collected.
        ids.insert(CapaLinhaModel::simples(CapaBlocoModel::novaImagem(80.0))->id);
        ids.insert(CapaBlocoModel::novoTexto(u"x"_s, 12.0)->id);
    }
    EXPECT_EQ(ids.size(), 2000); // the counter separates ids made in the same microsecond

    const CapaLinhaPtr linha = CapaLinhaModel::dupla(CapaBlocoModel::novoTexto(u"a"_s, 14.0),
                                                     CapaBlocoModel::novaImagem(std::nullopt));
    EXPECT_TRUE(linha->id.startsWith(u"linha_"_s));
    EXPECT_EQ(linha->espacamentoVertical, 2.0);
    ASSERT_EQ(linha->blocos.size(), 2);
    const CapaBlocoPtr texto = linha->blocos.at(0);
    EXPECT_TRUE(texto->id.startsWith(u"bloco_"_s));
    EXPECT_EQ(texto->tipo, TipoBloco::texto);
    EXPECT_EQ(texto->texto, u"a"_s);
    EXPECT_EQ(texto->fontSize, 14.0);
    EXPECT_EQ(texto->textAlign, u"center"_s);
    EXPECT_EQ(texto->lineHeight, 1.1);
    EXPECT_EQ(texto->fit, u"contain"_s);
    EXPECT_EQ(texto->flex, 1);
    const CapaBlocoPtr imagem = linha->blocos.at(1);
    EXPECT_EQ(imagem->tipo, TipoBloco::imagem);
    // An image block still carries the default fontSize of 16.0.
    EXPECT_EQ(imagem->fontSize, 16.0);
    EXPECT_FALSE(imagem->altura.has_value());
    EXPECT_FALSE(imagem->imagemUrl.has_value());
}

TEST(CapaLinhaModel, CopiesKeepIdsAndNeverShareBlocks) {
    const CapaLinhaPtr linha = CapaLinhaModel::dupla(CapaBlocoModel::novoTexto(u"a"_s, 14.0),
                                                     CapaBlocoModel::novaImagem(90.0));
    const CapaLinhaPtr copy = linha->copyWith({});
    EXPECT_EQ(copy->id, linha->id);
    ASSERT_EQ(copy->blocos.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // The pointers differ while the JSON matches, so the copy holds copies of the blocks, not
        // the same blocks.
        EXPECT_NE(copy->blocos.at(i), linha->blocos.at(i));
        EXPECT_EQ(copy->blocos.at(i)->toJson(), linha->blocos.at(i)->toJson());
    }
    // A designated field in copyWith replaces only that value; the others come from the source.
    EXPECT_EQ(linha->copyWith({.espacamentoVertical = 6.0})->espacamentoVertical, 6.0);

    const CapaBlocoPtr foto = linha->blocos.at(1)->copyWith({.imagemUrl = u"assets/f.png"_s});
    const CapaBlocoPtr maior = foto->copyWith({.fontSize = 30.0});
    EXPECT_EQ(maior->imagemUrl, u"assets/f.png"_s);
    EXPECT_EQ(maior->id, foto->id);
    EXPECT_EQ(maior->tipo, TipoBloco::imagem);
    EXPECT_EQ(maior->fontSize, 30.0);
    // Emptying imagemUrl needs the clear flag, because passing std::nullopt leaves the value as it
    // was (as altura shows at 90.0 below).
    const CapaBlocoPtr semFoto = foto->copyWith({.clearImagemUrl = true});
    EXPECT_FALSE(semFoto->imagemUrl.has_value());
    EXPECT_EQ(semFoto->altura, 90.0);
    EXPECT_EQ(semFoto->id, foto->id);
    EXPECT_EQ(foto->copyWith({.altura = std::nullopt})->altura, 90.0);
}

TEST(CapaLinhaModel, ReadDefaultsAndNumbers) {
    // Block 0 is empty and takes every read default; block 1 gives Altura as the integer 120, read
    // as the real 120.0.
    const CapaLinhaPtr linha = CapaLinhaModel::fromJson(parse(R"({"Blocos":[{},{"Altura":120}]})"));
    EXPECT_TRUE(digitsOnly(linha->id)) << linha->id.toStdString();
    EXPECT_EQ(linha->espacamentoVertical, 2.0);
    const CapaBlocoPtr b = linha->blocos.at(0);
    EXPECT_TRUE(digitsOnly(b->id));
    EXPECT_EQ(b->tipo, TipoBloco::texto);
    EXPECT_EQ(b->fontSize, 16.0);
    EXPECT_EQ(b->textAlign, u"center"_s);
    EXPECT_EQ(b->lineHeight, 1.1);
    EXPECT_EQ(b->flex, 1);
    EXPECT_FALSE(b->altura.has_value());
    EXPECT_EQ(linha->blocos.at(1)->altura, 120.0);
    // A null Blocos gives an empty list, not an error.
    EXPECT_TRUE(CapaLinhaModel::fromJson(parse(R"({"Blocos":null})"))->blocos.isEmpty());
    // A non-string id is kept in its textual form.
    EXPECT_EQ(CapaLinhaModel::fromJson(parse(R"({"Id":123})"))->id, u"123"_s);
    EXPECT_EQ(CapaBlocoModel::fromJson(parse(R"({"Id":"bloco_x"})"))->id, u"bloco_x"_s);
}

TEST(CapaLinhaModel, BlockKindsReadOnceAndWriteBackTheirStoredText) {
    // Only the exact words are known kinds; any other text is kept and written back as read.
    const struct {
        const char* json;
        TipoBloco tipo;
        QString escrito;
    } cases[] = {
        {R"({"Tipo":"texto"})", TipoBloco::texto, u"texto"_s},
        {R"({"Tipo":"imagem"})", TipoBloco::imagem, u"imagem"_s},
        {R"({"Tipo":null})", TipoBloco::texto, u"texto"_s},
        {R"({"Tipo":"Imagem"})", TipoBloco::outro, u"Imagem"_s},
        {R"({"Tipo":"video"})", TipoBloco::outro, u"video"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const CapaBlocoPtr b = CapaBlocoModel::fromJson(parse(c.json));
        EXPECT_EQ(b->tipo, c.tipo);
        // toJson writes back the stored word, so an unknown kind survives a read and write
        // unchanged.
        EXPECT_EQ(b->toJson()["Tipo"], c.escrito.toStdString());
        // tipoTexto survives copyWith, so a copied block writes the same word as its source.
        EXPECT_EQ(b->copyWith({.fontSize = 20.0})->tipoTexto(), c.escrito);
    }
    // A number where the kind belongs is a type error, not an unknown kind.
    EXPECT_THROW(CapaBlocoModel::fromJson(parse(R"({"Tipo":3})")), JsonError);
}

TEST(CapaLinhaModel, IdsOfRowsReadWithoutOneAreUniqueAcrossThreads) {
    // Each read id is greater than the one before, in every thread, even within one microsecond.
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // One vector per thread, so the pushes need no lock; the vectors are read only after every
    // join.
    std::vector<std::vector<qint64>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            const json::Json empty = json::Json::object();
            for (int i = 0; i < kPerThread; ++i)
                seen[t].push_back((i % 2 ? CapaLinhaModel::fromJson(empty)->id
                                         : CapaBlocoModel::fromJson(empty)->id)
                                      .toLongLong());
        });
    for (std::thread& th : threads)
        th.join();
    QSet<qint64> all;
    for (const auto& list : seen) {
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_LT(list[i - 1], list[i]);
        for (qint64 id : list)
            all.insert(id);
    }
    // 4 × 2000 = 8000 distinct ids, so no id repeats between threads.
    EXPECT_EQ(all.size(), kThreads * kPerThread);
}
