/*
 * Checks LocalKeyProtector, which seals bytes under a key kept in a file and opens them again. The
 * key file is made on the first protect, never by unprotect.
 */
#include "platform/key_protector.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace trovaleza {
namespace {

TEST(LocalKeyProtector, RoundTripUnderAKeyFileMadeOnFirstUse) {
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("sub/user.key");
    LocalKeyProtector protector(keyFile);
    // With no key file yet, nothing opens.
    EXPECT_FALSE(protector.unprotect(QByteArray("TRVK\x01") + QByteArray(40, 'x')));
    EXPECT_FALSE(QFileInfo::exists(keyFile)) << "reading never makes a key";

    const QByteArray secret = "AIza-segredo-ção";
    const QByteArray blob = protector.protect(secret);
    EXPECT_TRUE(protector.isProtected(blob));
    EXPECT_FALSE(blob.contains(secret));
    EXPECT_NE(protector.protect(secret), blob) << "a fresh nonce each time";
    EXPECT_EQ(protector.unprotect(blob), secret);
    EXPECT_EQ(protector.unprotect(protector.protect({})), QByteArray());

    // The key is 32 bytes, readable and writable only by its owner. The missing sub folder was
    // created for it.
    EXPECT_EQ(QFileInfo(keyFile).size(), 32);
    EXPECT_EQ(test::fileMode(keyFile), 0600);
    // A second instance over the same file reads it.
    EXPECT_EQ(LocalKeyProtector(keyFile).unprotect(blob), secret);
}

TEST(LocalKeyProtector, AlteredDataOrAnotherKeyDoesNotOpen) {
    QTemporaryDir dir;
    LocalKeyProtector protector(dir.filePath("a.key"));
    const QByteArray blob = protector.protect("segredo");
    // Flipping one bit in any byte after the first five must make the open fail. So must dropping
    // the last byte, or using another key file.
    for (qsizetype i = 5; i < blob.size(); ++i) {
        QByteArray altered = blob;
        altered[i] = char(altered[i] ^ 0x01);
        EXPECT_FALSE(protector.unprotect(altered)) << "byte " << i;
    }
    EXPECT_FALSE(protector.unprotect(blob.left(blob.size() - 1)));
    EXPECT_FALSE(LocalKeyProtector(dir.filePath("b.key")).unprotect(blob));
    EXPECT_FALSE(protector.isProtected("AIzaSyPlainKey"));
}

TEST(LocalKeyProtector, DefaultKeyFileIsInTheUsersDataFolder) {
    test::TempUserFolders folders;
    // The default key file is user.key in a trovaleza folder under the data home.
    EXPECT_EQ(LocalKeyProtector::defaultKeyFilePath(),
              folders.dataHome() + QStringLiteral("/trovaleza/user.key"));
}

} // namespace
} // namespace trovaleza
