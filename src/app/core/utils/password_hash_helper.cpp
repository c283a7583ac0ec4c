#include "core/utils/password_hash_helper.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace trovaleza {

QString PasswordHashHelper::hashPassword(const QString& password) {
    const QByteArray input = QByteArray(kSalt) + password.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

bool PasswordHashHelper::verifyPassword(const QString& typed,
                                        const std::optional<QString>& storedHash) {
    if (!storedHash || storedHash->isEmpty())
        return true;
    const QByteArray computed = hashPassword(typed).toUtf8();
    const QByteArray stored = storedHash->toUtf8();
    // The length of a hash is no secret; the loop below takes the same time for every content.
    if (computed.size() != stored.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < computed.size(); ++i)
        difference |= static_cast<unsigned char>(computed[i] ^ stored[i]);
    return difference == 0;
}

} // namespace trovaleza
