/*
 * Keeps a small secret readable only by the current user. LocalKeyProtector seals it with
 * AES-256-GCM under a random 32-byte key held in a per-user file, and on Windows DpapiKeyProtector
 * hands it to the system's data-protection API instead. createDefault chooses between them at
 * build time. protect loads or creates the key and emits the marker, nonce, cipher text and tag in
 * that order; unprotect only loads the key and splits the blob back by those fixed sizes. One
 * mutex per protector serialises key-file access across both calls.
 */
#include "platform/key_protector.h"

#include "core/errors/errors.h"
#include "core/files/atomic_file.h"

#include <QFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#ifdef Q_OS_WIN
#include <dpapi.h>
#include <windows.h>
#endif

namespace trovaleza {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QByteArray kMarker = QByteArrayLiteral("TRVK\x01");

// Owns one OpenSSL cipher context and frees it on every exit, including the throws of
// cryptoFailure. ctx is null when allocation failed, which each caller checks before use.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext() = default;
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
};

// Presents a QByteArray's storage as the unsigned bytes OpenSSL takes. The non-const overload goes
// through data(), which detaches, so writes land only in that array.
auto bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}
auto bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

[[noreturn]] void cryptoFailure() {
    throw Error(QStringLiteral("Falha ao proteger a chave"));
}

} // namespace

LocalKeyProtector::LocalKeyProtector(QString keyFilePath) : m_keyFilePath(std::move(keyFilePath)) {}

QString LocalKeyProtector::defaultKeyFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/user.key");
}

QString LocalKeyProtector::keyFilePath() const {
    return m_keyFilePath.isEmpty() ? defaultKeyFilePath() : m_keyFilePath;
}

std::optional<QByteArray> LocalKeyProtector::loadKey() const {
    QFile file(keyFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A key file others can read (made by hand, or copied) is closed to them before use.
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Any permission bit beyond owner and user read/write triggers a reset to owner-only. If the
    // reset fails, the call throws instead of using a key others could read.
    if ((file.permissions() & ~(ownerOnly | QFile::ReadUser | QFile::WriteUser)) != 0 &&
        !file.setPermissions(ownerOnly))
        throw Error(QStringLiteral("Não foi possível restringir o acesso ao arquivo de chave %1.")
                        .arg(file.fileName()),
                    file.errorString());
    // Asking for one byte more than the key size tells an oversized file apart from a valid one: a
    // 40-byte file yields 33 bytes, fails the size check and counts as no key.
    const QByteArray key = file.read(kKeySize + 1);
    if (key.size() != kKeySize)
        return std::nullopt;
    return key;
}

QByteArray LocalKeyProtector::loadOrCreateKey() const {
    if (std::optional<QByteArray> key = loadKey())
        return *key;
    // A missing or damaged key file: what it protected cannot be read back anyway.
    QByteArray key(kKeySize, Qt::Uninitialized);
    if (RAND_bytes(bytes(key), kKeySize) != 1)
        cryptoFailure();
    // The new key is stored before it is used, so later unprotect calls find the same key. Blobs
    // sealed under a replaced key then fail their tag check.
    files::writeFileAtomically(keyFilePath(), key, files::FileAccess::OwnerOnly);
    return key;
}

QByteArray LocalKeyProtector::protect(const QByteArray& plain) const {
    // The lock spans loadOrCreateKey, so two first calls cannot each create and write a different
    // key.
    std::lock_guard lock(m_mutex);
    const QByteArray key = loadOrCreateKey();
    // A fresh random nonce is made for every call and travels inside the blob, because decryption
    // needs it.
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    if (RAND_bytes(bytes(nonce), kNonceSize) != 1)
        cryptoFailure();

    CipherContext c;
    // GCM output is no longer than its input. The extra kTagSize bytes are only headroom, and
    // truncate below trims the buffer to what was written.
    QByteArray cipher(plain.size() + kTagSize, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    // The marker is fed with a null output buffer as additional authenticated data. It stays in
    // the clear but is covered by the tag, so a blob whose marker was changed will not open.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(c.ctx, nullptr, &len, bytes(kMarker), int(kMarker.size())) != 1 ||
        EVP_EncryptUpdate(c.ctx, bytes(cipher), &len, bytes(plain), int(plain.size())) != 1)
        cryptoFailure();
    total = len;
    if (EVP_EncryptFinal_ex(c.ctx, bytes(cipher) + total, &len) != 1)
        cryptoFailure();
    total += len;
    QByteArray tag(kTagSize, Qt::Uninitialized);
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        cryptoFailure();
    cipher.truncate(total);
    // A 10-byte secret gives 5 marker + 12 nonce + 10 cipher + 16 tag = 43 bytes.
    return kMarker + nonce + cipher + tag;
}

bool LocalKeyProtector::isProtected(const QByteArray& blob) const {
    return blob.startsWith(kMarker);
}

std::optional<QByteArray> LocalKeyProtector::unprotect(const QByteArray& blob) const {
    // The shortest blob accepted is 33 bytes, which holds an empty cipher text. Shorter or
    // unmarked input returns before the lock or the key file is touched.
    if (!isProtected(blob) || blob.size() < kMarker.size() + kNonceSize + kTagSize)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    // Opening never creates a key, since a fresh key could not open any existing blob.
    const std::optional<QByteArray> key = loadKey();
    if (!key)
        return std::nullopt;
    const QByteArray nonce = blob.mid(kMarker.size(), kNonceSize);
    const QByteArray cipher =
        blob.mid(kMarker.size() + kNonceSize, blob.size() - kMarker.size() - kNonceSize - kTagSize);
    QByteArray tag = blob.right(kTagSize);

    CipherContext c;
    QByteArray plain(cipher.size() + kTagSize, Qt::Uninitialized);
    int len = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(*key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(c.ctx, nullptr, &len, bytes(kMarker), int(kMarker.size())) != 1 ||
        EVP_DecryptUpdate(c.ctx, bytes(plain), &len, bytes(cipher), int(cipher.size())) != 1)
        return std::nullopt;
    int total = len;
    // The expected tag has to be set before EVP_DecryptFinal_ex, because that final step is where
    // it is compared.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, bytes(plain) + total, &len) != 1)
        return std::nullopt; // wrong key or altered data
    total += len;
    plain.truncate(total);
    return plain;
}

#ifdef Q_OS_WIN
namespace {
// Every DPAPI blob begins with version 1 and the provider's identifier.
const QByteArray kDpapiHeader = QByteArray::fromHex("01000000d08c9ddf0115d1118c7a00c04fc297eb");

// Copies the system-allocated output, then zeroes and frees the system buffer, so the caller holds
// only the copy.
QByteArray takeBlob(DATA_BLOB& blob) {
    QByteArray out(reinterpret_cast<const char*>(blob.pbData), qsizetype(blob.cbData));
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return out;
}
} // namespace

QByteArray DpapiKeyProtector::protect(const QByteArray& plain) const {
    DATA_BLOB in{DWORD(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
    // CRYPTPROTECT_UI_FORBIDDEN keeps the call from prompting the user. A failure puts
    // GetLastError's code into the message.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw Error(QStringLiteral("Falha ao proteger a chave (erro %1)").arg(GetLastError()));
    return takeBlob(out);
}

bool DpapiKeyProtector::isProtected(const QByteArray& blob) const {
    return blob.startsWith(kDpapiHeader);
}

std::optional<QByteArray> DpapiKeyProtector::unprotect(const QByteArray& blob) const {
    DATA_BLOB in{DWORD(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
    DATA_BLOB out{};
    // Unlike protect, a blob that will not open gives nullopt rather than an exception.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return std::nullopt;
    return takeBlob(out);
}
#endif

std::shared_ptr<KeyProtector> KeyProtector::createDefault() {
#ifdef Q_OS_WIN
    return std::make_shared<DpapiKeyProtector>();
#else
    return std::make_shared<LocalKeyProtector>();
#endif
}

} // namespace trovaleza
