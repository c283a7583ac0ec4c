/*
 * Sets up the PDF standard security handler for a document and encrypts data per object. The
 * constructor pads an empty user password and a random owner password and derives O from both. It
 * then reads the document identifier, derives the 128-bit file key from the padded user password,
 * O, the permission bytes and the identifier, derives U from that key, and writes all of these
 * into the encryption dictionary. encrypt later mixes the file key with each object number to get
 * a per-object RC4 key. Every helper is static, and only _encryptionKey is kept between calls.
 */
#include "logic/services/pdf_standard_encryption.h"

#include "logic/services/pdf/pdf_document.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace trovaleza {

namespace {

// The standard's password padding string.
const QByteArray kPadding =
    QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");

// -3900 = FFFFF0C4: printing allowed; copying, changing, annotating, forms and assembly refused.
constexpr int kPermissions = -3900;
// These bytes must stay in step with kPermissions. The key digest hashes these bytes while /P
// carries kPermissions, so changing only one gives a key that readers cannot reproduce.
const QByteArray kPermissionBytes = QByteArray::fromHex("C4F0FFFF");

QByteArray md5(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// XORs every key byte with the round number to make the 19 extra keys that the O and U loops use.
// For example, key byte 0x10 becomes 0x13 in round 3.
QByteArray xorKey(const QByteArray& key, int value) {
    QByteArray result = key;
    for (auto& byte : result) {
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ value);
    }
    return result;
}

} // namespace

PdfStandardEncryption::PdfStandardEncryption(pdf::PdfDocument& document)
    : pdf::PdfEncryption(document) {
    // With no user password, the padded user value is the first 32 bytes of kPadding.
    const QByteArray paddedUser = _padPassword(QString());
    // The random owner password is used only here and then dropped, so only O depends on it.
    const QByteArray oValue = _computeOValue(_padPassword(_gerarSenhaAleatoria()), paddedUser);
    // Reading the identifier creates it: the keys and the trailer's /ID use the same value.
    const QByteArray& documentId = document.documentId();
    // The order matters: O must exist before the key because the key digest includes it, and the
    // key must exist before U.
    _encryptionKey = _computeEncryptionKey(paddedUser, oValue, documentId);
    const QByteArray uValue = _computeUValue(_encryptionKey, documentId);

    using pdf::PdfValue;
    mutableDictionary()
        .set("Filter", PdfValue::name("Standard"))
        .set("V", PdfValue::integer(2))
        .set("R", PdfValue::integer(3))
        .set("Length", PdfValue::integer(128))
        .set("P", PdfValue::integer(kPermissions))
        .set("O", PdfValue::string(oValue, false, true))
        .set("U", PdfValue::string(uValue, false, true));
}

void PdfStandardEncryption::install(pdf::PdfDocument& document) {
    // The unique_ptr hands ownership to the document.
    document.setEncryption(std::make_unique<PdfStandardEncryption>(document));
}

// Sixteen letters A to Z come from the system generator. They are ASCII, so _padPassword's
// low-byte cut keeps them intact.
QString PdfStandardEncryption::_gerarSenhaAleatoria() {
    QString password;
    for (int i = 0; i < 16; ++i) {
        password.append(QChar(u'A' + QRandomGenerator::system()->bounded(26)));
    }
    return password;
}

// Keeps at most 32 characters, cuts each to its low byte, then fills to 32 bytes from the start of
// kPadding. For example, a 16-letter password is followed by the first 16 padding bytes.
QByteArray PdfStandardEncryption::_padPassword(const QString& password) {
    QByteArray result;
    const int length = std::min<int>(32, static_cast<int>(password.size()));
    for (int i = 0; i < length; ++i) {
        result.append(static_cast<char>(password.at(i).unicode() & 0xFF));
    }
    result.append(kPadding.left(32 - length));
    return result;
}

// Hashes the padded owner password and rehashes it 50 more times, then uses 16 bytes as the RC4
// key. The padded user password is encrypted with that key and then re-encrypted with the key
// XORed by 1 through 19.
QByteArray PdfStandardEncryption::_computeOValue(const QByteArray& paddedOwner,
                                                 const QByteArray& paddedUser) {
    QByteArray digest = md5(paddedOwner);
    for (int i = 0; i < 50; ++i) {
        digest = md5(digest);
    }
    const QByteArray key = digest.left(16);
    QByteArray result = _rc4Encrypt(key, paddedUser);
    for (int i = 1; i <= 19; ++i) {
        result = _rc4Encrypt(xorKey(key, i), result);
    }
    return result;
}

QByteArray PdfStandardEncryption::_computeEncryptionKey(const QByteArray& paddedUser,
                                                        const QByteArray& oValue,
                                                        const QByteArray& documentId) {
    // MD5 runs over the padded user password, O, the permission bytes and the identifier, then
    // over its own first 16 bytes 50 more times.
    QByteArray digest = md5(paddedUser + oValue + kPermissionBytes + documentId);
    for (int i = 0; i < 50; ++i) {
        digest = md5(digest.left(16));
    }
    return digest.left(16);
}

QByteArray PdfStandardEncryption::_computeUValue(const QByteArray& key,
                                                 const QByteArray& documentId) {
    // RC4 of the 16-byte MD5 of the padding plus the identifier, then 19 more rounds with the
    // XORed keys. Sixteen zero bytes then bring U to 32 bytes.
    QByteArray result = _rc4Encrypt(key, md5(kPadding + documentId));
    for (int i = 1; i <= 19; ++i) {
        result = _rc4Encrypt(xorKey(key, i), result);
    }
    return result + QByteArray(16, '\0');
}

// Plain RC4: key scheduling over a 256-entry state, then one keystream byte is XORed into each
// data byte. The same call both encrypts and decrypts.
QByteArray PdfStandardEncryption::_rc4Encrypt(const QByteArray& key, const QByteArray& data) {
    std::array<unsigned char, 256> state{};
    for (int i = 0; i < 256; ++i) {
        state[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    }
    if (!key.isEmpty()) {
        unsigned j = 0;
        for (unsigned i = 0; i < 256; ++i) {
            j = (j + state[i] + static_cast<unsigned char>(key[static_cast<int>(i % key.size())])) &
                0xFF;
            std::swap(state[i], state[j]);
        }
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    unsigned i = 0;
    unsigned j = 0;
    for (qsizetype n = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        const unsigned char k = state[(state[i] + state[j]) & 0xFF];
        out[n] = static_cast<char>(static_cast<unsigned char>(data[n]) ^ k);
    }
    return out;
}

QByteArray PdfStandardEncryption::encrypt(const QByteArray& data, int objectNumber) const {
    // The encryption dictionary's own strings, O and U, must stay readable, so data for the object
    // holding that dictionary passes through unchanged.
    if (objectNumber == this->objectNumber()) {
        return data;
    }
    // The per-object key material is the file key, then the object number's three low bytes low
    // first, then two zero bytes for generation 0. For example, object 258 appends 02 01 00 00 00.
    QByteArray material = _encryptionKey;
    material.append(static_cast<char>(objectNumber & 0xFF));
    material.append(static_cast<char>((objectNumber >> 8) & 0xFF));
    material.append(static_cast<char>((objectNumber >> 16) & 0xFF));
    material.append('\0');
    material.append('\0');
    return _rc4Encrypt(md5(material).left(16), data);
}

} // namespace trovaleza
