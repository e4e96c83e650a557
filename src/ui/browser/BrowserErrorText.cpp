#include "BrowserErrorText.h"

#include "browser/LoadFailure.h"

#include <QCoreApplication>

namespace pelko {

BrowserErrorText BrowserErrorText::of(int failureCode)
{
    const auto t = [](const char *source) { return QCoreApplication::translate("Browser", source); };
    if (failureCode == LoadFailure::renderProcessGone)
        return {QStringLiteral("exclamationmark.triangle"), t("这个网页停止运行了"),
                t("可能是网页占用的内存太多，或者出了错。重新载入试试。"), t("重新载入")};
    return {QStringLiteral("wifi.slash"), t("打不开这个网页"), t("检查网络连接后再试一次。"), t("重试")};
}

} // namespace pelko
