// gio names a struct member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/FileReveal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace pelko {
namespace {

bool launchDefault(const QString &folder)
{
    // The encoded form escapes spaces and non-ASCII characters, as a URI requires.
    const QByteArray uri = QUrl::fromLocalFile(folder).toEncoded();
    GError *error = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error);
    if (error)
        g_error_free(error);
    return launched;
}

} // namespace

bool revealInFileManager(const QString &path)
{
    const QFileInfo info(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && info.exists()) {
        // ShowItems takes a list of URIs and a startup id, which is left empty here. A path that
        // does not exist skips the call.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
        // Blocks the calling thread for at most three seconds. A missing service or a timeout
        // comes back as an error message, not a reply, and leads to the fallback below.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // A folder is opened itself, anything else through its parent: /v/a.mkv opens /v, even when
    // a.mkv is gone.
    return launchDefault(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

bool openFolder(const QString &path)
{
    return launchDefault(QFileInfo(path).absoluteFilePath());
}

QString revealFailureTitle()
{
    return QCoreApplication::translate("Library", "无法在文件管理器中显示");
}

QString revealFailureMessage(const QString &path)
{
    // The path is filled in after translation, so the lookup key stays the same for every file.
    return QCoreApplication::translate("Library", "这台电脑没有能打开文件夹的文件管理器。它在：%1")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

} // namespace pelko
