/*
 * Handles start-up chores outside the environment: an HTTP cache purge guarded by a stored flag,
 * tool detection run as a coroutine, and the texts for two kinds of settings-file trouble. The
 * notice functions change nothing; they join sentences chosen by their arguments and leave showing
 * them to the caller. The one for an unreadable file also looks at the file on disk, because its
 * advice depends on what can be seen there.
 */
#include "shell/AppLaunch.h"

#include "process/HttpCachePurge.h"
#include "process/ToolManager.h"
#include "settings/UserDefaults.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pelko::AppLaunch {

namespace {
const QString purgedKey = QStringLiteral("httpCachePurgedForCredentials");
}

void initialise(UserDefaults &defaults)
{
    // An absent flag reads as false, so settings that never stored it count as not yet purged.
    purgeHttpCacheOnce([&defaults] { return defaults.boolean(purgedKey).value_or(false); },
                       [&defaults] { defaults.setValue(purgedKey, true); });
}

Task<> prepareTools(ToolManager &tools)
{
    QPointer<ToolManager> guard(&tools);
    try {
        Task<> preparing = guard->prepareTools();
        co_await std::move(preparing);
    } catch (const std::exception &error) {
        // Logged here because the launch does not await this task and would not see the exception.
        qWarning("pelko: detecting the tools failed: %s", error.what());
    }
}

Notice damagedSettingsNotice(const QString &copyPath, bool wasNoFile, bool libraryReopened)
{
    const QFileInfo copy(copyPath);
    const QString what =
        wasNoFile ? QCoreApplication::translate("App", "Pelko 的设置文件所在的位置是一个文件夹，不是文件，设置无法读出也无法保存。"
                                                       "这个文件夹已改名为“%1”，留在“%2”文件夹中；设置已恢复为默认值，之后的更改会正常保存。")
                  : QCoreApplication::translate("App", "Pelko 的设置文件没能完整读出，可能是上次没有正常保存或被其他程序改动。能读出的设置都已保留，"
                                                       "其余的恢复为默认值。原来的文件另存为“%1”，在“%2”文件夹中。");
    const QString library =
        libraryReopened ? QCoreApplication::translate("App", "上次使用的资料库已重新打开。")
                        : QCoreApplication::translate("App", "如果没有看到原来的资料库，请在欢迎页选择“打开资料库…”，"
                                                             "找到原来的 .pelko 文件夹，影片和字幕都还在其中。");
    // Both values go in with one call, so a file name that itself contains "%2" is not substituted
    // again.
    return {QCoreApplication::translate("App", "设置文件已损坏"),
            what.arg(copy.fileName(), copy.absolutePath()) + library};
}

Notice unreadableSettingsNotice(const QString &filePath, int error, bool libraryReopened)
{
    const QFileInfo file(filePath);
    const QString folder = file.absolutePath();
    // Other errors, such as EIO, lead to the system's error text and the advice to check the disk.
    const bool denied = error == EACCES || error == EPERM;
    // Both variants end in a comma and `what` continues the sentence, so the two must stay
    // adjacent in the returned message.
    const QString why =
        denied ? QCoreApplication::translate("App", "Pelko 没有权限读取设置文件“%1”（在“%2”文件夹中），").arg(file.fileName(), folder)
               : QCoreApplication::translate("App", "Pelko 读取设置文件“%1”（在“%2”文件夹中）时出错（%3），")
                     .arg(file.fileName(), folder, QString::fromLocal8Bit(std::strerror(error)));
    const QString what = QCoreApplication::translate("App", "这次先用默认设置运行。原来的文件没有改动，这次运行中对设置的更改不会保存。");
    const QString library = libraryReopened ? QCoreApplication::translate("App", "上次使用的资料库已重新打开。") : QString();
    // What the user can type to give the file back to their account: a folder that cannot be
    // entered hides the file itself; a file of another account (a run with sudo) needs chown.
    QString todo;
    // Existence is tested before ownership because ownerId() gives a placeholder for a file it
    // cannot see, which would look like another account. For example, EACCES on a visible file of
    // user 0, run as user 1000, gives the chown advice.
    if (!denied)
        todo = QCoreApplication::translate("App", "请检查这个文件和它所在的磁盘，然后重新打开 Pelko。");
    else if (!file.exists())
        todo = QCoreApplication::translate("App", "请在终端运行 chmod u+rwx \"%1\" 让你的账户可以进入这个文件夹，然后重新打开 Pelko。").arg(folder);
    else if (file.ownerId() != ::geteuid())
        todo = QCoreApplication::translate("App", "这个文件属于其他账户（可能曾用 sudo 运行过 Pelko），请在终端运行 sudo chown \"$USER\" \"%1\" 把它改回你的账户，然后重新打开 Pelko。")
                   .arg(file.absoluteFilePath());
    else
        todo = QCoreApplication::translate("App", "请在终端运行 chmod u+rw \"%1\" 让你的账户可以读写它，然后重新打开 Pelko。").arg(file.absoluteFilePath());
    return {QCoreApplication::translate("App", "无法读取设置文件"), why + what + library + todo};
}

} // namespace pelko::AppLaunch
