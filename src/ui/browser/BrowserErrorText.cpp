/*
 * Maps a failure code to the symbol, title, hint and button label of the error view. Two codes
 * have their own texts, and any other code, known or not, falls through to the network message.
 */
#include "BrowserErrorText.h"

#include "browser/LoadFailure.h"

#include <QCoreApplication>

namespace pelko {

BrowserErrorText BrowserErrorText::of(int failureCode, const QUrl &page)
{
    const auto t = [](const char *source) { return QCoreApplication::translate("Browser", source); };
    if (failureCode == LoadFailure::renderProcessGone)
        return {QStringLiteral("exclamationmark.triangle"), t("这个网页停止运行了"),
                t("可能是网页占用的内存太多，或者出了错。重新载入试试。"), t("重新载入")};
    if (failureCode == LoadFailure::untrustedCertificate) {
        // An address without a host, such as the default empty one, still gives a complete
        // sentence.
        const QString host = page.host().isEmpty() ? t("这个网站") : page.host();
        return {QStringLiteral("shield.slash"), t("这个网站的安全证书不受信任"),
                t("无法确认你连接的是真正的“%1”，为了安全，这个网页不会打开。").arg(host), t("重试")};
    }
    return {QStringLiteral("wifi.slash"), t("打不开这个网页"), t("检查网络连接后再试一次。"), t("重试")};
}

} // namespace pelko
