#pragma once

#include "logic/services/pdf/pdf_encryption.h"

#include <QByteArray>
#include <QString>

namespace trovaleza {

// The PDF standard security handler, revision 3, 128-bit RC4: the file opens without a password
// and allows printing only. The owner password is random and never kept, so nothing can lift the
// restrictions.
class PdfStandardEncryption final : public pdf::PdfEncryption {
public:
    // Computes the keys from the document's identifier and fills the dictionary.
    explicit PdfStandardEncryption(pdf::PdfDocument& document);

    // Creates the object and makes it the document's encryption object (the document owns it).
    static void install(pdf::PdfDocument& document);

    QByteArray encrypt(const QByteArray& data, int objectNumber) const override;

private:
    friend class PdfStandardEncryptionTestAccess;

    static QString _gerarSenhaAleatoria();
    static QByteArray _padPassword(const QString& password);
    static QByteArray _computeOValue(const QByteArray& paddedOwner, const QByteArray& paddedUser);
    static QByteArray _computeEncryptionKey(const QByteArray& paddedUser, const QByteArray& oValue,
                                            const QByteArray& documentId);
    static QByteArray _computeUValue(const QByteArray& key, const QByteArray& documentId);
    static QByteArray _rc4Encrypt(const QByteArray& key, const QByteArray& data);

    QByteArray _encryptionKey;
};

} // namespace trovaleza
