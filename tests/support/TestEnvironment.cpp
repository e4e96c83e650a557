#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <unistd.h>

namespace pelko::test {
namespace {
QString rootFolder;
}

void TestEnvironment::setUp()
{
    const char *base = std::getenv("TMPDIR");
    QByteArray pattern = QByteArray(base && *base ? base : "/tmp") + "/pelko-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    rootFolder = QString::fromLocal8Bit(pattern);
    const auto set = [](const char *name, const QString &sub) {
        const QString path = rootFolder + QLatin1Char('/') + sub;
        QDir().mkpath(path);
        ::setenv(name, path.toLocal8Bit().constData(), 1);
    };
    set("HOME", QStringLiteral("home"));
    set("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    set("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    set("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    set("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(rootFolder + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    set("TMPDIR", QStringLiteral("tmp"));
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("PELKO_TESTING", "1", 1);
    // The content blocker of a test's environment finds its list hosts refusing at once (the
    // discard port of loopback) unless the test serves the lists itself.
    ::setenv("PELKO_FILTER_LISTS_BASE", "http://127.0.0.1:9", 0);
    // So do the release hosts of the tools the program installs for itself (yt-dlp, QuickJS):
    // no test reaches the public site by an install it did not ask for.
    ::setenv("PELKO_RELEASE_HOST", "http://127.0.0.1:9", 0);
    ::setenv("PELKO_RELEASE_API_HOST", "http://127.0.0.1:9", 0);
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

void TestEnvironment::tearDown()
{
    if (!rootFolder.isEmpty() && !std::getenv("PELKO_KEEP_TEST_DIR"))
        QDir(rootFolder).removeRecursively();
}

QString TestEnvironment::root() { return rootFolder; }

QString TestEnvironment::makeFolder(const QString &name)
{
    const QString path = rootFolder + QStringLiteral("/work/") + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString TestEnvironment::binFolder()
{
#ifdef PELKO_BIN_DIR
    return QStringLiteral(PELKO_BIN_DIR);
#else
    const char *bin = std::getenv("PELKO_BIN_DIR");
    return bin ? QString::fromLocal8Bit(bin) : QString();
#endif
}

} // namespace pelko::test
