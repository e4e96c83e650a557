/*
 * Gives the name under which a cookie browser is shown, translating only the choice of no browser.
 */
#include "online/DownloadChoices.h"

#include "common/RawValue.h"

#include <QCoreApplication>

namespace pelko {

QString cookieBrowserDisplayName(CookieBrowser browser)
{
    switch (browser) {
    case CookieBrowser::None:
        // Translated on each call, so a language change shows the next time the name is asked for.
        return QCoreApplication::translate("App", "不使用");
    case CookieBrowser::Safari:
        return QStringLiteral("Safari");
    case CookieBrowser::Chrome:
        return QStringLiteral("Chrome");
    case CookieBrowser::Chromium:
        return QStringLiteral("Chromium");
    case CookieBrowser::Firefox:
        return QStringLiteral("Firefox");
    case CookieBrowser::Edge:
        return QStringLiteral("Edge");
    case CookieBrowser::Brave:
        return QStringLiteral("Brave");
    case CookieBrowser::Vivaldi:
        return QStringLiteral("Vivaldi");
    case CookieBrowser::Opera:
        return QStringLiteral("Opera");
    }
    // Reached only by a value outside the enumeration, which gets an empty name.
    return {};
}

} // namespace pelko
