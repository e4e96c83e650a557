#include "online/DownloadChoices.h"

#include "common/RawValue.h"

#include <QCoreApplication>

namespace pelko {

QString cookieBrowserDisplayName(CookieBrowser browser)
{
    switch (browser) {
    case CookieBrowser::none:
        return QCoreApplication::translate("App", "不使用");
    case CookieBrowser::safari:
        return QStringLiteral("Safari");
    case CookieBrowser::chrome:
        return QStringLiteral("Chrome");
    case CookieBrowser::chromium:
        return QStringLiteral("Chromium");
    case CookieBrowser::firefox:
        return QStringLiteral("Firefox");
    case CookieBrowser::edge:
        return QStringLiteral("Edge");
    case CookieBrowser::brave:
        return QStringLiteral("Brave");
    case CookieBrowser::vivaldi:
        return QStringLiteral("Vivaldi");
    case CookieBrowser::opera:
        return QStringLiteral("Opera");
    }
    return {};
}

} // namespace pelko
