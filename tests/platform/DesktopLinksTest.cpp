/*
 * Checks whether a link scheme counts as openable, judged from the desktop's association file and
 * its installed program entries. The fixture points the XDG variables at a fresh folder, each case
 * writes the files it needs there, and only then is the scheme looked up. Because the variables
 * belong to the whole process, the fixture puts them back afterwards.
 */
#include "platform/DesktopLinks.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace pelko {
namespace {

void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

struct HandlerCase {
    const char *what;
    const char *association; // the mimeapps.list line, or empty
    // Null and empty differ: null means that no mail.desktop is written at all, while an
    // association may name it all the same.
    const char *declares;    // the links mail.desktop says it opens; null: not installed
    const char *scheme;
    bool known;
};

class LinkHandler : public ::testing::TestWithParam<HandlerCase> {
protected:
    // A desktop of its own: the user's associations and programs only, none of the system's.
    void SetUp() override
    {
        const QString root = test::TestEnvironment::makeFolder(QStringLiteral("desktop"));
        m_config = root + QStringLiteral("/config");
        m_data = root + QStringLiteral("/data");
        // The old values are taken before the first qputenv, or TearDown would restore the test's
        // own folders.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"})
            m_saved.append({name, qgetenv(name)});
        qputenv("XDG_CONFIG_HOME", m_config.toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_data.toLocal8Bit());
        // These point to a folder that is not created rather than being unset, since the XDG rules
        // make an unset or empty list fall back to the system's folders, whose programs would then
        // decide the result.
        qputenv("XDG_CONFIG_DIRS", (root + "/none").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (root + "/none").toLocal8Bit());
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override
    {
        for (const auto &[name, value] : m_saved) {
            // A null value means the variable was not set, so it is removed again; one that was
            // set but empty comes back as empty.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    QString m_config;
    QString m_data;
    QList<std::pair<const char *, QByteArray>> m_saved;
};

TEST_P(LinkHandler, IsKnownOnlyWhenAnInstalledProgramOpensThem)
{
    const HandlerCase &c = GetParam();
    if (*c.association)
        write(m_config + "/mimeapps.list", QByteArray("[Default Applications]\n") + c.association + "\n");
    if (c.declares)
        write(m_data + "/applications/mail.desktop",
              QByteArray("[Desktop Entry]\nType=Application\nName=Mail\nExec=true %u\nMimeType=") + c.declares + "\n");
    EXPECT_EQ(platform::hasLinkHandler(QString::fromLatin1(c.scheme)), c.known) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Desktops, LinkHandler, ::testing::Values(
    HandlerCase{"a mail program chosen for mail links", "x-scheme-handler/mailto=mail.desktop", "x-scheme-handler/mailto;",
                "mailto", true},
    HandlerCase{"none chosen, but one installed that opens mail links", "", "x-scheme-handler/mailto;", "mailto", true},
    HandlerCase{"nothing installed", "", nullptr, "mailto", false},
    HandlerCase{"the chosen program is not installed", "x-scheme-handler/mailto=mail.desktop", nullptr, "mailto", false},
    HandlerCase{"a program for web links only", "x-scheme-handler/https=mail.desktop", "x-scheme-handler/https;",
                "mailto", false}));

// No file is written here, so the fixture's desktop has no program for mailto. As a TEST_F it has
// no parameter, and GetParam() must not be called in it.
TEST_F(LinkHandler, AMailLinkWithoutAMailProgramIsNotHandedOn)
{
    // The feedback form then stays open and says where to write instead.
    EXPECT_FALSE(platform::openWithDesktop(QUrl(QStringLiteral("mailto:support@example.com?subject=a%26b"))));
}

} // namespace
} // namespace pelko
