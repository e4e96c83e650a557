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

Notice damagedSettingsNotice(const QString &copyPath)
{
    const QFileInfo copy(copyPath);
    return {QCoreApplication::translate("App", "设置文件已损坏"),
            QCoreApplication::translate("App", "Pelko 的设置文件没能完整读出，可能是上次没有正常保存。能读出的设置都已保留，"
                                               "其余的恢复为默认值。原来的文件另存为“%1”，在“%2”文件夹中。")
                .arg(copy.fileName(), copy.absolutePath())};
}

} // namespace pelko::AppLaunch
