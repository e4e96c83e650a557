#include "shell/AppLaunch.h"

#include "process/HttpCachePurge.h"
#include "process/ToolManager.h"
#include "settings/UserDefaults.h"

#include <QDebug>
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

} // namespace pelko::AppLaunch
