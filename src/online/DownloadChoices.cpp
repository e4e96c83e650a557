#include "online/DownloadChoices.h"

#include "common/EnumRawValues.h"

#include <QCoreApplication>

namespace pelko {
namespace {

constexpr detail::EnumRawValues<DownloadQuality, 4> qualities{
    {"compatible1080", "compatible720", "best", "audioOnly"}};
constexpr detail::EnumRawValues<DownloadPlayback, 2> playbacks{{"save", "online"}};
constexpr detail::EnumRawValues<CookieBrowser, 9> browsers{
    {"", "safari", "chrome", "chromium", "firefox", "edge", "brave", "vivaldi", "opera"}};

} // namespace

QString rawValue(DownloadQuality value) { return qualities.rawValue(value); }
QString rawValue(DownloadPlayback value) { return playbacks.rawValue(value); }
QString rawValue(CookieBrowser value) { return browsers.rawValue(value); }

std::optional<DownloadQuality> parseDownloadQuality(const QString &text) { return qualities.parse(text); }
std::optional<DownloadPlayback> parseDownloadPlayback(const QString &text) { return playbacks.parse(text); }
std::optional<CookieBrowser> parseCookieBrowser(const QString &text) { return browsers.parse(text); }

const QList<CookieBrowser> &allCookieBrowsers()
{
    static const QList<CookieBrowser> all = browsers.all();
    return all;
}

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
