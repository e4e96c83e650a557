#include "shell/AppLaunch.h"

#include "process/HttpCachePurge.h"
#include "process/ToolManager.h"
#include "settings/UserDefaults.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>

namespace pelko::AppLaunch {

namespace {
const QString purgedKey = QStringLiteral("httpCachePurgedForCredentials");
}

void initialise(UserDefaults &defaults)
{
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
    return {QCoreApplication::translate("App", "设置文件已损坏"),
            what.arg(copy.fileName(), copy.absolutePath()) + library};
}

} // namespace pelko::AppLaunch
