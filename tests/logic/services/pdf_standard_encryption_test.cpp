/*
 * Checks the PDF standard encryption in three ways. Each key-derivation step is compared with
 * fixed answers, and the random owner password, the per-object RC4 keys and the dictionary layout
 * are checked. Whole encrypted files are then read back with qpdf and pdfinfo.
 * PdfStandardEncryptionTestAccess forwards to the internal steps so they can be fed chosen inputs.
 * The handler is attached with install or setEncryption before content is laid out and saved, and
 * the result opens with an empty user password and allows printing only.
 */
#include "logic/services/pdf/pdf_document.h"
#include "logic/services/pdf/pdf_layout.h"
#include "logic/services/pdf_standard_encryption.h"
#include "support/pdf_tools.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace trovaleza {

// Thin forwarders to the class's underscore-named steps and its stored file key.
class PdfStandardEncryptionTestAccess {
public:
    static QString senha() { return PdfStandardEncryption::_gerarSenhaAleatoria(); }
    static QByteArray pad(const QString& p) { return PdfStandardEncryption::_padPassword(p); }
    static QByteArray o(const QByteArray& owner, const QByteArray& user) {
        return PdfStandardEncryption::_computeOValue(owner, user);
    }
    static QByteArray key(const QByteArray& user, const QByteArray& o, const QByteArray& id) {
        return PdfStandardEncryption::_computeEncryptionKey(user, o, id);
    }
    static QByteArray u(const QByteArray& key, const QByteArray& id) {
        return PdfStandardEncryption::_computeUValue(key, id);
    }
    static QByteArray rc4(const QByteArray& key, const QByteArray& data) {
        return PdfStandardEncryption::_rc4Encrypt(key, data);
    }
    static QByteArray fileKey(const PdfStandardEncryption& e) { return e._encryptionKey; }
};

} // namespace trovaleza

using namespace trovaleza;
using Steps = PdfStandardEncryptionTestAccess;

namespace {
// Turns a hex literal into the expected bytes.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
} // namespace

// Expected values computed independently from the published algorithms.
TEST(PdfStandardEncryption, StepsGiveKnownAnswers) {
    // RC4 keeps the length: nine plaintext bytes give nine cipher bytes.
    EXPECT_EQ(Steps::rc4("Key", "Plaintext"), hex("BBF316E8D940AF0AD3"));
    EXPECT_EQ(Steps::pad(QString()),
              hex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A"));
    // Longer than 32: cut; code units keep their low byte only ("ç" U+00E7, "ã" U+00E3).
    EXPECT_EQ(Steps::pad(QStringLiteral("ação") + QString(40, QLatin1Char('x'))),
              hex("61E7E36F78787878787878787878787878787878787878787878787878787878"));
    // A short password is filled out from the start of the pad, so the fourth byte after "abc" is
    // the pad's first byte, 0x28.
    EXPECT_EQ(Steps::pad(QStringLiteral("abc")).left(4), QByteArray("abc\x28", 4));

    // A 32-byte document id made of the bytes 0 to 31.
    QByteArray id;
    for (int i = 0; i < 32; ++i) {
        id.append(static_cast<char>(i));
    }
    const QByteArray user = Steps::pad(QString());
    // Each step feeds the next. O comes from the padded owner and user passwords, the key from the
    // user pad, O and the id, and U from that key and the id.
    const QByteArray o = Steps::o(Steps::pad(QStringLiteral("QWERTYUIOPASDFGH")), user);
    EXPECT_EQ(o, hex("0C707E97AF885ADE51CCBD9CFA7D1EE87273D9D42C08AD12BEE3E231ED1E322A"));
    const QByteArray key = Steps::key(user, o, id);
    EXPECT_EQ(key, hex("87C32940EAF604D0B08656C6ACDE708E"));
    EXPECT_EQ(Steps::u(key, id),
              hex("B174EDD25FD6D6EDA0962E381C2FBF2A00000000000000000000000000000000"));
}

TEST(PdfStandardEncryption, OwnerPasswordIsSixteenCapitalsAndVaries) {
    const QString first = Steps::senha();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{16}$")).match(first).hasMatch())
        << first.toStdString();
    // Two calls in a row are expected to give different passwords.
    EXPECT_NE(first, Steps::senha());
}

TEST(PdfStandardEncryption, EncryptsPerObjectAndLeavesItsOwnObjectAlone) {
    pdf::PdfDocument document;
    // The raw pointer is kept for inspection after setEncryption takes ownership through the
    // unique_ptr.
    auto* encryption = new PdfStandardEncryption(document);
    document.setEncryption(std::unique_ptr<pdf::PdfEncryption>(encryption));
    const QByteArray key = Steps::fileKey(*encryption);
    ASSERT_EQ(key.size(), 16);
    // The stored file key must match one rebuilt from the empty user pad, the O bytes in the
    // dictionary and the document id.
    EXPECT_EQ(key,
              Steps::key(Steps::pad(QString()),
                         QByteArray::fromHex(encryption->dictionary().get("O")->bytes().toHex()),
                         document.documentId()));

    // The per-object key is the MD5 of the file key, object number 7 as three low-first bytes and
    // generation 0 as two bytes.
    const QByteArray objectKey = QCryptographicHash::hash(
        key + QByteArray("\x07\x00\x00\x00\x00", 5), QCryptographicHash::Md5);
    EXPECT_EQ(encryption->encrypt("Trovaleza", 7), Steps::rc4(objectKey, "Trovaleza"));
    EXPECT_NE(encryption->encrypt("Trovaleza", 7), encryption->encrypt("Trovaleza", 8));
    // Its own dictionary's object number gets its bytes back unchanged.
    EXPECT_EQ(encryption->encrypt("Trovaleza", encryption->objectNumber()),
              QByteArray("Trovaleza"));
    // RC4 adds no padding, so 1000 bytes stay 1000.
    EXPECT_EQ(encryption->encrypt(QByteArray(1000, 'x'), 9).size(), 1000);

    // The dictionary, in the order readers expect to find it.
    const auto& keys = encryption->dictionary().keys();
    EXPECT_EQ(std::vector<QByteArray>(keys.begin(), keys.end()),
              (std::vector<QByteArray>{"Filter", "V", "R", "Length", "P", "O", "U"}));
    EXPECT_EQ(encryption->dictionary().get("P")->integerValue(), -3900);
}

TEST(PdfStandardEncryption, ReadersOpenWithoutPasswordAllowPrintingOnly) {
    // Builds the same small protected document, and is called twice so the two generations can be
    // compared.
    auto build = [] {
        pdf::PdfDocument document;
        PdfStandardEncryption::install(document);
        pdf::DocumentInfo info;
        info.title = QStringLiteral("Cordel da Ação");
        info.author = QStringLiteral("Autor");
        document.setInfo(info);
        pdf::TextStyle style;
        style.fontSize = 14;
        layoutPage(document, pdf::PageFormat::a4(),
                   pdf::text(QStringLiteral("Verso protegido"), style));
        return document.save();
    };
    const QByteArray first = build();
    const QByteArray second = build();
    const QString path = test::writePdf(first, QStringLiteral("protegido.pdf"));

    const auto check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();

    const auto shown =
        test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), path});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_TRUE(shown.out.contains(QStringLiteral("R = 3"))) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(QStringLiteral("P = -3900")));
    // The user password line is empty, so readers open the file without asking. Either line ending
    // is accepted.
    EXPECT_TRUE(shown.out.contains(QStringLiteral("User password = \n")) ||
                shown.out.contains(QStringLiteral("User password = \r\n")))
        << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(QStringLiteral("print low resolution: allowed")));
    EXPECT_TRUE(shown.out.contains(QStringLiteral("extract for any purpose: not allowed")));
    EXPECT_TRUE(shown.out.contains(QStringLiteral("modify anything: not allowed")));

    // Readers decrypt the information strings and the page text.
    const auto info = test::runTool(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.out.contains(QStringLiteral("Cordel da Ação"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("print:yes copy:no"))) << info.out.toStdString();

    // Nothing readable in the raw file; /ID has two equal elements and changes per generation.
    EXPECT_FALSE(first.contains("Cordel"));
    EXPECT_FALSE(first.contains("Autor"));
    // /ID holds two 32-byte values in hex. They must be equal within one file and different
    // between the two builds.
    const QRegularExpression idPattern(
        QStringLiteral("/ID \\[<([0-9A-F]{64})> <([0-9A-F]{64})>\\]"));
    const auto m1 = idPattern.match(QString::fromLatin1(first));
    const auto m2 = idPattern.match(QString::fromLatin1(second));
    ASSERT_TRUE(m1.hasMatch() && m2.hasMatch());
    EXPECT_EQ(m1.captured(1), m1.captured(2));
    EXPECT_NE(m1.captured(1), m2.captured(1));
    // O and U change between builds too, since the owner password and the id are new each time.
    const QRegularExpression oPattern(QStringLiteral("/O <([0-9A-F]{64})>/U <([0-9A-F]{64})>"));
    const auto o1 = oPattern.match(QString::fromLatin1(first));
    const auto o2 = oPattern.match(QString::fromLatin1(second));
    ASSERT_TRUE(o1.hasMatch() && o2.hasMatch());
    EXPECT_NE(o1.captured(1), o2.captured(1));
    EXPECT_NE(o1.captured(2), o2.captured(2));
}
