/*
 * Turns caught exceptions into a short Portuguese sentence plus a detail text: describe picks the
 * case by the exception's dynamic type and returns both at once, errorText shortens the sentence
 * for display, errorDetail returns the detail, and errorLogText joins them for the log. System
 * error numbers map to phrases through the kSystemErrors table, which both systemErrorText and
 * fileErrorText search; a number or a reason not in the table falls back to a generic phrase.
 */
#include "core/errors/error_text.h"

#include "core/errors/errors.h"

#include <QException>
#include <QFileDevice>

#include <algorithm>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

namespace trovaleza {

namespace {

// The error numbers a user can meet in file work, with their phrases.
const std::pair<int, const char*> kSystemErrors[] = {
    {ENOENT, "o arquivo ou a pasta não existe"},
    {EACCES, "sem permissão de acesso"},
    {EPERM, "operação não permitida"},
    {EISDIR, "o caminho é uma pasta, não um arquivo"},
    {ENOTDIR, "uma parte do caminho não é uma pasta"},
    {EEXIST, "o arquivo já existe"},
    {ENOTEMPTY, "a pasta não está vazia"},
    {ENOSPC, "o disco está cheio"},
#ifdef EDQUOT
    {EDQUOT, "a cota de disco foi excedida"},
#endif
    {EROFS, "o disco só permite leitura"},
    {EINVAL, "nome ou valor inválido"},
    {ENAMETOOLONG, "o nome do arquivo é longo demais"},
    {EMFILE, "há arquivos abertos demais"},
    {ENFILE, "há arquivos abertos demais no sistema"},
    {EIO, "erro de leitura ou gravação no disco"},
    {ENOMEM, "memória insuficiente"},
    {EBUSY, "o arquivo está em uso"},
    {ETXTBSY, "o arquivo está em uso"},
    {ELOOP, "há atalhos (links) em ciclo no caminho"},
    {EXDEV, "não é possível mover entre discos diferentes"},
    {EFBIG, "o arquivo é grande demais"},
    {EAGAIN, "o recurso está temporariamente indisponível"},
    {ENXIO, "o dispositivo não está disponível"},
    {ENODEV, "o dispositivo não está disponível"},
};

QString fromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

// Capitalises the first character and adds a final stop only when one is missing, so "falha: o
// disco está cheio" becomes "Falha: o disco está cheio.".
QString sentence(QString phrase) {
    if (!phrase.isEmpty())
        phrase[0] = phrase[0].toUpper();
    if (!phrase.endsWith(QLatin1Char('.')))
        phrase += QLatin1Char('.');
    return phrase;
}

QString jsonText(const nlohmann::json::exception& e) {
    if (dynamic_cast<const nlohmann::json::parse_error*>(&e))
        return QStringLiteral("Os dados JSON estão corrompidos.");
    if (dynamic_cast<const nlohmann::json::type_error*>(&e))
        return QStringLiteral("Os dados JSON têm um valor de tipo inesperado.");
    return QStringLiteral("Os dados JSON não puderam ser lidos.");
}

// Declared ahead so the std::exception overload can recurse into it for an exception carried
// inside a QUnhandledException.
std::pair<QString, QString> describe(const std::exception_ptr& error);

// One function for both forms, so the sentence and the detail always come from the same case.
std::pair<QString, QString> describe(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Error*>(&e))
        return {own->message(), own->detail()};
    // Checked before std::system_error, from which filesystem_error derives, so a file-system
    // failure gets the sentence that names its path.
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
        QString text = QStringLiteral("Falha ao acessar o sistema de arquivos");
        const QString path = QString::fromStdU16String(fs->path1().u16string());
        if (!path.isEmpty())
            text += QStringLiteral(" (%1)").arg(path);
        return {sentence(text + QStringLiteral(": ") + systemErrorText(fs->code().value())),
                fromUtf8(e.what())};
    }
    if (const auto* sys = dynamic_cast<const std::system_error*>(&e)) {
        // Only codes of the generic or system category are errno-style numbers the table can look
        // up; any other category gets a fixed sentence.
        const bool system = sys->code().category() == std::generic_category() ||
                            sys->code().category() == std::system_category();
        return {system ? sentence(QStringLiteral("Falha do sistema: ") +
                                  systemErrorText(sys->code().value()))
                       : QStringLiteral("Ocorreu um erro inesperado do sistema."),
                fromUtf8(e.what())};
    }
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return {QStringLiteral("Memória insuficiente para concluir a operação."),
                fromUtf8(e.what())};
    if (const auto* js = dynamic_cast<const nlohmann::json::exception*>(&e))
        return {jsonText(*js), fromUtf8(e.what())};
    // When the carried exception is empty, control falls through to the generic sentence below.
    if (const auto* carried = dynamic_cast<const QUnhandledException*>(&e)) {
        // A worker's failure carried through a QFuture: describe what it carried.
        if (carried->exception())
            return describe(carried->exception());
    }
    return {QStringLiteral("Ocorreu um erro inesperado."), fromUtf8(e.what())};
}

std::pair<QString, QString> describe(const std::exception_ptr& error) {
    // A null pointer, or a thrown value not derived from std::exception, gives the unknown-error
    // sentence with an empty detail.
    if (!error)
        return {QStringLiteral("Ocorreu um erro desconhecido."), {}};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describe(e);
    } catch (...) {
        return {QStringLiteral("Ocorreu um erro desconhecido."), {}};
    }
}

} // namespace

namespace {

constexpr qsizetype kMaxRunChars = 160;
constexpr qsizetype kMaxSentenceChars = 600;

QString elideMiddle(const QString& text, qsizetype maxChars) {
    if (text.size() <= maxChars)
        return text;
    // Two thirds of the room, less one for the ellipsis, goes to the start: for 160, head =
    // 159*2/3 = 106 and tail = 53, so 106 + 1 + 53 = 160; for 600, 399 + 1 + 200.
    const qsizetype head = (maxChars - 1) * 2 / 3;
    const qsizetype tail = maxChars - 1 - head;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

// A sentence fit for a message box: a path (or any run without blanks) of thousands of
// characters keeps only its start and end.
QString shortened(const QString& sentence) {
    QString out;
    out.reserve(std::min(sentence.size(), kMaxSentenceChars + 1));
    qsizetype start = 0;
    // Splits the sentence into alternating runs of blanks and non-blanks; each non-blank run
    // longer than 160 is cut in its middle, blanks are kept as they are, and the joined text is
    // then capped at 600.
    while (start < sentence.size()) {
        qsizetype end = start;
        const bool blank = sentence[start].isSpace();
        while (end < sentence.size() && sentence[end].isSpace() == blank)
            ++end;
        const QString run = sentence.mid(start, end - start);
        out += blank ? run : elideMiddle(run, kMaxRunChars);
        start = end;
    }
    return elideMiddle(out, kMaxSentenceChars);
}

} // namespace

QString elidedPath(const QString& path) {
    return elideMiddle(path, kMaxRunChars);
}

// errorText and errorDetail each call describe on their own; since describe depends only on the
// exception, both parts come from the same case.
QString errorText(const std::exception_ptr& error) {
    return shortened(describe(error).first);
}

QString errorText(const std::exception& error) {
    return shortened(describe(error).first);
}

QString errorDetail(const std::exception_ptr& error) {
    return describe(error).second;
}

QString errorLogText(const std::exception_ptr& error) {
    const auto [text, detail] = describe(error);
    // A detail that is empty or equal to the sentence adds nothing, so the line is then the
    // sentence alone.
    if (detail.isEmpty() || detail == text)
        return text;
    return text + QStringLiteral(" [") + detail + QLatin1Char(']');
}

QString systemErrorText(int code) {
    for (const auto& [number, phrase] : kSystemErrors) {
        if (number == code)
            return fromUtf8(phrase);
    }
    // Unknown codes keep their number, for example code 999 gives "erro do sistema (código 999)".
    return QStringLiteral("erro do sistema (código %1)").arg(code);
}

QString fileErrorText(const QFileDevice& file) {
    // Qt reports the system's reason as strerror's text: find the number behind it.
    const QString reason = file.errorString();
    for (const auto& [number, phrase] : kSystemErrors) {
        // QFileDevice gives only a text, so each table number is turned into its strerror text in
        // the local encoding and compared; the first equal one chooses the phrase.
        if (reason == QString::fromLocal8Bit(std::strerror(number)))
            return fromUtf8(phrase);
    }
    // With no system reason matched, the phrase comes from the kind of operation Qt reports as
    // failed.
    switch (file.error()) {
    case QFileDevice::ReadError:
        return QStringLiteral("erro de leitura");
    case QFileDevice::WriteError:
        return QStringLiteral("erro de gravação");
    case QFileDevice::ResourceError:
        return QStringLiteral("faltou espaço em disco ou outro recurso do sistema");
    case QFileDevice::OpenError:
        return QStringLiteral("não foi possível abrir o arquivo");
    case QFileDevice::PermissionsError:
        return QStringLiteral("sem permissão de acesso");
    case QFileDevice::RenameError:
        return QStringLiteral("não foi possível renomear o arquivo");
    case QFileDevice::RemoveError:
        return QStringLiteral("não foi possível remover o arquivo");
    case QFileDevice::CopyError:
        return QStringLiteral("não foi possível copiar o arquivo");
    default:
        return QStringLiteral("erro de arquivo");
    }
}

} // namespace trovaleza
