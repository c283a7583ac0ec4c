/*
 * Checks the two ways of starting the program at login: an XDG autostart entry file, and the
 * argument list for the Windows Run registry key.
 */
#include "core/errors/errors.h"
#include "platform/login_startup.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace trovaleza {
namespace {

TEST(XdgAutostart, WritesAndRemovesTheEntryInTheUsersAutostartFolder) {
    test::TempUserFolders folders;
    XdgAutostart autostart;
    const QString entry = folders.configHome() + QStringLiteral("/autostart/Trovaleza.desktop");
    EXPECT_EQ(autostart.entryPath(), entry);

    // Enabling writes the entry with the path quoted. Disabling deletes it, and disabling again
    // once it is gone does not throw.
    autostart.apply(true, QStringLiteral("/opt/Meus Programas/trovaleza"));
    EXPECT_EQ(test::readFile(entry), QByteArray("[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Name=Trovaleza\n"
                                                "Exec=\"/opt/Meus Programas/trovaleza\"\n"
                                                "Terminal=false\n"));
    autostart.apply(false, QStringLiteral("/opt/Meus Programas/trovaleza"));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_NO_THROW(autostart.apply(false, QStringLiteral("/opt/trovaleza")));
}

TEST(XdgAutostart, QuotesExecByTheDesktopEntryRules) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/trovaleza", R"("/usr/bin/trovaleza")"},
        {"/a b/c", R"("/a b/c")"},
        {R"(/a"b)", R"("/a\\"b")"},
        {"/a$HOME`x`", R"("/a\\$HOME\\`x\\`")"},
        {R"(/a\b)", R"("/a\\\\b")"},
        {"/100%/t", R"("/100%%/t")"},
        {"/ação/çã", R"("/ação/çã")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(XdgAutostart::execValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec));
    }
}

TEST(XdgAutostart, RefusesAPathWithAControlCharacter) {
    test::TempUserFolders folders;
    XdgAutostart autostart;
    // Each control character is refused with an Error before anything is written. A newline would
    // otherwise begin a new line of the entry.
    for (const char* path : {"/a\nExec=/bin/evil", "/a\tb", "/a\rb", "/a\x7f"}) {
        EXPECT_THROW(autostart.apply(true, QString::fromUtf8(path)), Error);
        EXPECT_FALSE(QFileInfo::exists(autostart.entryPath()));
    }
}

TEST(WindowsRunKey, ArgumentsAreSeparateWithTheQuotedPath) {
    // Each value is its own list element, and the /d value carries the path inside double quotes.
    // Removing the entry needs only the value name.
    const QString key = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    EXPECT_EQ(
        windowsRunKeyArguments(true, QStringLiteral("C:\\Programas\\Trovaleza\\trovaleza.exe")),
        (QStringList{"add", key, "/v", "Trovaleza", "/t", "REG_SZ", "/d",
                     "\"C:\\Programas\\Trovaleza\\trovaleza.exe\"", "/f"}));
    EXPECT_EQ(windowsRunKeyArguments(false, QStringLiteral("C:\\x.exe")),
              (QStringList{"delete", key, "/v", "Trovaleza", "/f"}));
}

} // namespace
} // namespace trovaleza
