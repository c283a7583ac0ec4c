#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace trovaleza {

// Protects a small secret (the online speech key) so that only the current user can read it back.
class KeyProtector {
public:
    virtual ~KeyProtector() = default;

    // The protected form of `plain`, beginning with this protector's marker. Throws Error.
    virtual QByteArray protect(const QByteArray& plain) const = 0;
    // True when `blob` carries the marker of a protected form.
    virtual bool isProtected(const QByteArray& blob) const = 0;
    // The plain bytes, or nullopt when `blob` does not open for this user.
    virtual std::optional<QByteArray> unprotect(const QByteArray& blob) const = 0;

    // The current user's protection: the data-protection API on Windows, LocalKeyProtector
    // elsewhere.
    static std::shared_ptr<KeyProtector> createDefault();
};

// AES-256-GCM under a random per-user key kept in a file of mode 0600, made on first use.
// Protected form: "TRVK" 0x01, a 12-byte nonce, the cipher text, the 16-byte tag.
class LocalKeyProtector : public KeyProtector {
public:
    // `keyFilePath` empty: defaultKeyFilePath(), looked up at each use.
    explicit LocalKeyProtector(QString keyFilePath = {});

    QByteArray protect(const QByteArray& plain) const override;
    bool isProtected(const QByteArray& blob) const override;
    std::optional<QByteArray> unprotect(const QByteArray& blob) const override;

    // "user.key" in the per-user data folder of the program.
    static QString defaultKeyFilePath();
    QString keyFilePath() const;

private:
    QByteArray loadOrCreateKey() const;
    std::optional<QByteArray> loadKey() const;

    QString m_keyFilePath;
    mutable std::mutex m_mutex;
};

#ifdef Q_OS_WIN
// The Windows data-protection API in the current user's scope.
class DpapiKeyProtector : public KeyProtector {
public:
    QByteArray protect(const QByteArray& plain) const override;
    bool isProtected(const QByteArray& blob) const override;
    std::optional<QByteArray> unprotect(const QByteArray& blob) const override;
};
#endif

} // namespace trovaleza
