/*
 * Ties each settings enum to its stored text, its list of cases and what the program shows or
 * computes for it. The tables at the top serve rawValue(), the parsers and the lists alike, so the
 * stored form of a choice is defined in one place. Display names are kept apart from the stored
 * texts and can change without touching saved settings. The last functions treat the subtitle plan
 * as two dependent switches.
 */
#include "shell/SettingsEnumerations.h"

#include "shell/EnumRawValues.h"

#include <QCoreApplication>

namespace pelko {
namespace {

// The texts name no enumerator, so their order has to follow the enum's declaration and the count
// its number of cases. They are what the settings store holds: changing one makes a value saved
// earlier unreadable, and the default takes its place.
constexpr detail::EnumRawValues<VideoEncoder, 2> encoders{{"videoToolbox", "x264"}};
constexpr detail::EnumRawValues<CookieBrowser, 9> browsers{
    {"", "safari", "chrome", "chromium", "firefox", "edge", "brave", "vivaldi", "opera"}};
constexpr detail::EnumRawValues<AppLanguage, 6> languages{{"", "zh-Hans", "zh-Hant", "en", "ja", "ko"}};
constexpr detail::EnumRawValues<DownloadSubtitlePlan, 3> plans{{"none", "original", "translated"}};
constexpr detail::EnumRawValues<SubtitleSize, 3> sizes{{"small", "medium", "large"}};

} // namespace

QString rawValue(VideoEncoder value) { return encoders.rawValue(value); }
QString rawValue(CookieBrowser value) { return browsers.rawValue(value); }
QString rawValue(AppLanguage value) { return languages.rawValue(value); }
QString rawValue(DownloadSubtitlePlan value) { return plans.rawValue(value); }
QString rawValue(SubtitleSize value) { return sizes.rawValue(value); }

// Functions cannot be overloaded on their return type alone, so each parser has its enum in its
// name, unlike rawValue().
std::optional<VideoEncoder> parseVideoEncoder(const QString &text) { return encoders.parse(text); }
std::optional<CookieBrowser> parseCookieBrowser(const QString &text) { return browsers.parse(text); }
std::optional<AppLanguage> parseAppLanguage(const QString &text) { return languages.parse(text); }
std::optional<DownloadSubtitlePlan> parseDownloadSubtitlePlan(const QString &text) { return plans.parse(text); }
std::optional<SubtitleSize> parseSubtitleSize(const QString &text) { return sizes.parse(text); }

const QList<VideoEncoder> &allVideoEncoders()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference; the other lists work the same way.
    static const QList<VideoEncoder> all = encoders.all();
    return all;
}

const QList<CookieBrowser> &allCookieBrowsers()
{
    static const QList<CookieBrowser> all = browsers.all();
    return all;
}

const QList<AppLanguage> &allAppLanguages()
{
    static const QList<AppLanguage> all = languages.all();
    return all;
}

const QList<DownloadSubtitlePlan> &allDownloadSubtitlePlans()
{
    static const QList<DownloadSubtitlePlan> all = plans.all();
    return all;
}

const QList<SubtitleSize> &allSubtitleSizes()
{
    static const QList<SubtitleSize> all = sizes.all();
    return all;
}

QStringList ffmpegVideoArguments(VideoEncoder encoder)
{
    // The two quality numbers are not comparable: a lower -crf means better quality for libx264, a
    // higher -q:v does for h264_videotoolbox. The choice rests on the enum alone, with no look at
    // the platform.
    if (encoder == VideoEncoder::x264)
        return {"-c:v", "libx264", "-preset", "medium", "-crf", "20"};
    return {"-c:v", "h264_videotoolbox", "-q:v", "65", "-allow_sw", "1"};
}

QString cookieBrowserDisplayName(CookieBrowser browser)
{
    // Without a default case the compiler can warn when a new browser has no name here; the empty
    // result below is for a value outside the enum.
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

QString appLanguageDisplayName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return QCoreApplication::translate("Settings", "跟随系统");
    case AppLanguage::simplifiedChinese:
        return QStringLiteral("简体中文");
    case AppLanguage::traditionalChinese:
        return QStringLiteral("繁體中文");
    case AppLanguage::english:
        return QStringLiteral("English");
    case AppLanguage::japanese:
        return QStringLiteral("日本語");
    case AppLanguage::korean:
        return QStringLiteral("한국어");
    }
    return {};
}

QString subtitleSizeLabel(SubtitleSize size)
{
    switch (size) {
    case SubtitleSize::small:
        // The third text is part of the lookup key, so a translation has to carry the same one to
        // be found.
        return QCoreApplication::translate("App", "小", "Subtitle size option");
    case SubtitleSize::medium:
        return QCoreApplication::translate("App", "中", "Subtitle size option");
    case SubtitleSize::large:
        return QCoreApplication::translate("App", "大", "Subtitle size option");
    }
    return {};
}

double subtitleSizeFactor(SubtitleSize size)
{
    switch (size) {
    case SubtitleSize::small:
        return 0.036;
    case SubtitleSize::medium:
        return 0.045;
    case SubtitleSize::large:
        return 0.056;
    }
    // A value outside the enum gets the medium factor, so the text never shrinks to nothing.
    return 0.045;
}

// Translation implies recognition: "translated" answers true to both questions, "original" only to
// this one.
bool recognizes(DownloadSubtitlePlan plan) { return plan != DownloadSubtitlePlan::none; }
bool translates(DownloadSubtitlePlan plan) { return plan == DownloadSubtitlePlan::translated; }

DownloadSubtitlePlan withRecognition(DownloadSubtitlePlan plan, bool on)
{
    // Switching recognition off takes translation with it. Switching it on keeps a "translated"
    // plan and lifts "none" to "original".
    if (!on)
        return DownloadSubtitlePlan::none;
    return plan == DownloadSubtitlePlan::none ? DownloadSubtitlePlan::original : plan;
}

DownloadSubtitlePlan withTranslation(DownloadSubtitlePlan plan, bool on)
{
    // Both results include recognition, whatever the plan was; "none" is reached through
    // withRecognition(plan, false).
    Q_UNUSED(plan)
    return on ? DownloadSubtitlePlan::translated : DownloadSubtitlePlan::original;
}

} // namespace pelko
