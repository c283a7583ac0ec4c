/*
 * Checks how a caught exception becomes two texts: errorText gives the Portuguese sentence shown
 * to the poet, and errorLogText gives the log line, which also keeps the library's or system's own
 * text. The program's own Error, filesystem errors, JSON type errors, other standard exceptions
 * and non-exception throws each get their own sentence. A second test shows that an overlong path
 * is shortened in the sentence but kept whole in the log line.
 */
#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/json/json.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

using namespace trovaleza;

TEST(ErrorText, FailuresOfLibrariesAndTheSystemBecomePortugueseSentences) {
    // The thrower runs inside try so that std::current_exception is set in the catch, and both
    // texts come from that one exception. If nothing is thrown, two null strings come back, and no
    // expectation here matches them.
    auto text = [](auto&& thrower) {
        try {
            thrower();
        } catch (...) {
            return std::pair{errorText(std::current_exception()),
                             errorLogText(std::current_exception())};
        }
        return std::pair{QString(), QString()};
    };
    const auto [own, ownLog] = text([] { throw Error("Falhou.", "lib text"); });
    EXPECT_EQ(own, "Falhou.");
    EXPECT_EQ(ownLog, "Falhou. [lib text]");

    const auto [fs, fsLog] = text([] {
        throw std::filesystem::filesystem_error(
            "copy", "/x/y.png", std::make_error_code(std::errc::no_space_on_device));
    });
    EXPECT_EQ(fs, "Falha ao acessar o sistema de arquivos (/x/y.png): o disco está cheio.");
    // The sentence is translated, but the log line keeps the system's English reason for the same
    // error code.
    EXPECT_TRUE(fsLog.contains("No space left on device"));

    const auto [js, jsLog] = text([] { json::Json(1).get<std::string>(); });
    EXPECT_EQ(js, "Os dados JSON têm um valor de tipo inesperado.");
    EXPECT_TRUE(jsLog.contains("type_error"));

    // The English text of a plain runtime_error is not shown to the poet; any exception outside
    // the known kinds gets the generic sentence.
    EXPECT_EQ(text([] { throw std::runtime_error("Invalid argument"); }).first,
              "Ocorreu um erro inesperado.");
    EXPECT_EQ(text([] { throw 42; }).first, "Ocorreu um erro desconhecido.");
    EXPECT_EQ(systemErrorText(EISDIR), "o caminho é uma pasta, não um arquivo");
}

// A message quoting a path of thousands of characters stays readable on a screen: the start and
// the end of the path, and the whole reason after it; the log line keeps everything.
TEST(ErrorText, OverlongPathsAreElidedInTheSentenceOnly) {
    // The path is 12 + 6 × 1000 + 8 = 6020 characters, far more than the 160 that elidedPath
    // returns at the last line.
    const QString deep = "/home/poeta/" + QString("pasta/").repeated(1000) + "capa.png";
    const QString reason = QStringLiteral("o disco está cheio.");
    const std::exception_ptr error = std::make_exception_ptr(
        Error(QStringLiteral("Não foi possível gravar %1: %2").arg(deep, reason)));
    const QString text = errorText(error);
    EXPECT_LT(text.size(), 300);
    EXPECT_TRUE(text.startsWith("Não foi possível gravar /home/poeta/pasta/")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("/capa.png: ") + reason)) << text.toStdString();
    // U+2026 is the ellipsis character that marks where the middle of the path was dropped.
    EXPECT_TRUE(text.contains(QChar(0x2026)));
    EXPECT_TRUE(errorLogText(error).contains(deep));

    const QString shortOne = QStringLiteral("Não foi possível ler /tmp/a b/c.crd: sem permissão.");
    EXPECT_EQ(errorText(std::make_exception_ptr(Error(shortOne))), shortOne);
    // A path shorter than the limit comes back unchanged.
    EXPECT_EQ(elidedPath("/tmp/x.crd"), "/tmp/x.crd");
    EXPECT_EQ(elidedPath(deep).size(), 160);
}
