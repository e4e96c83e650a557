// The table of persisted settings: one row per user-defaults key, with its member, change
// signal, default and codec. Loading, saving, listing and assigning by key loop over it.
#include "settings/AppSettings.h"

#include "common/AppError.h"
#include "platform/UsageEvents.h"
#include "settings/MachineFacts.h"
#include "settings/SettingDescriptor.h"

#include <QCoreApplication>

namespace pelko {
namespace {

// The interface language lives in "AppleLanguages" as a list of one code; `System` removes it.
struct AppLanguageCodec {
    // The key argument is ignored in both directions; the AppSettings helpers do the reading and
    // writing of the stored list.
    static std::optional<AppLanguage> read(const UserDefaults &d, const QString &) { return AppSettings::readAppLanguage(d); }
    static void write(UserDefaults &d, const QString &, AppLanguage v) { AppSettings::persistAppLanguage(d, v); }
    // Gives the same shape as the stored form: an empty array for System, otherwise an array
    // holding one code. parse accepts both, so a listed value can be assigned back unchanged.
    static QJsonValue toJson(AppLanguage v) { return v == AppLanguage::System ? QJsonArray() : QJsonArray{rawValue(v)}; }
    static AppLanguage parse(const QString &key, const QJsonValue &j)
    {
        // An empty array has to be caught before the next line, which takes the first element.
        // Besides an array, a bare code is accepted; of an array with several codes only the first
        // counts, and the rest are dropped without an error.
        if (j.isArray() && j.toArray().isEmpty())
            return AppLanguage::System;
        return settingjson::choice<AppLanguage>(key, j.isArray() ? j.toArray().first() : j);
    }
};

// A prompt not yet stored is built from the extra prompt of older versions.
struct TranslationPromptCodec : SettingCodec<QString> {
    // Only reading differs from a plain string setting. Writing, listing and parsing are inherited
    // from SettingCodec, so a prompt that is assigned is stored like any other text.
    static std::optional<QString> read(const UserDefaults &d, const QString &) { return AppSettings::readTranslationPrompt(d); }
};

} // namespace

// Rows refer to members and signals by pointer and hold no values, so one table serves every
// AppSettings object. The signal also identifies the row when a setter calls write, so it must
// appear in one row only. The key is the name under which the value is stored and assigned;
// renaming it would leave users' existing values behind.
const QList<SettingDescriptor<AppSettings>> &AppSettings::settingTable()
{
    using S = AppSettings;
    // The last event goes out before the opt-out takes effect.
    const auto applyUsageSharing = [](S &settings) {
        // The member already holds the new choice when this is evaluated. Turning sharing off
        // sends the event and then opts out; turning it on only lifts the opt-out. If usage events
        // have not started, neither call is made.
        if (!settings.m_sharesUsageData && settings.m_usage.isStarted())
            settings.m_usage.capture(QStringLiteral("analytics_disabled"));
        if (settings.m_usage.isStarted())
            settings.m_usage.setOptOut(!settings.m_sharesUsageData);
    };
    // Built once, on the first call. Rows that spell out their template arguments do so to name a
    // codec of their own, such as LenientFlagCodec or PlaybackSpeedCodec; the others leave the
    // choice to settingRow. The default for whisperThreads is passed as a function, not as a ready
    // value like the rest. applyUsageSharing captures nothing and receives the settings as an
    // argument, so keeping it in a static table ties it to no particular object.
    static const QList<SettingDescriptor<S>> table = {
        settingRow("currentLibraryPath", &S::m_libraryPath, &S::libraryPathChanged, QString()),
        settingRow("recentLibraryPaths", &S::m_recentLibraryPaths, &S::recentLibraryPathsChanged, QStringList()),
        settingRow<S, bool, LenientFlagCodec>("hasCompletedOnboarding", &S::m_hasCompletedOnboarding,
                                              &S::hasCompletedOnboardingChanged, false),
        settingRow("sharesUsageData", &S::m_sharesUsageData, &S::sharesUsageDataChanged, true, {applyUsageSharing}),
        settingRow<S, AppLanguage, AppLanguageCodec>("AppleLanguages", &S::m_appLanguage, &S::appLanguageChanged,
                                                     AppLanguage::System),
        settingRow("downloadQuality", &S::m_downloadQuality, &S::downloadQualityChanged, DownloadQuality::Compatible1080),
        settingRow("downloadPlayback", &S::m_downloadPlayback, &S::downloadPlaybackChanged, DownloadPlayback::Save),
        settingRow("downloadSubtitlePlan", &S::m_downloadSubtitlePlan, &S::downloadSubtitlePlanChanged, DownloadSubtitlePlan::None),
        settingRow("downloadPlatformSubtitles", &S::m_downloadPlatformSubtitles, &S::downloadPlatformSubtitlesChanged, true),
        settingRow("cookieBrowser", &S::m_cookieBrowser, &S::cookieBrowserChanged, CookieBrowser::None),
        settingRow("proxy", &S::m_proxy, &S::proxyChanged, QString()),
        settingRow("customYtDlpPath", &S::m_customYtDlpPath, &S::customYtDlpPathChanged, QString()),
        settingRow("customFFmpegPath", &S::m_customFFmpegPath, &S::customFFmpegPathChanged, QString()),
        settingRow("whisperModelID", &S::m_whisperModelID, &S::whisperModelIDChanged, QString::fromLatin1(defaultWhisperModelID)),
        settingRow("whisperLanguage", &S::m_whisperLanguage, &S::whisperLanguageChanged, QStringLiteral("auto")),
        settingRow("whisperThreads", &S::m_whisperThreads, &S::whisperThreadsChanged,
                   std::function<qint64()>([] { return qint64(defaultWhisperThreads()); })),
        settingRow<S, bool, LenientFlagCodec>("smartLineBreaks", &S::m_smartLineBreaks, &S::smartLineBreaksChanged, false),
        settingRow("huggingFaceEndpoint", &S::m_huggingFaceEndpoint, &S::huggingFaceEndpointChanged,
                   QString::fromLatin1(defaultHuggingFaceEndpoint)),
        settingRow("targetLanguageCode", &S::m_targetLanguageCode, &S::targetLanguageCodeChanged, QStringLiteral("zh-Hans")),
        settingRow<S, QString, TranslationPromptCodec>("translationPrompt", &S::m_translationPrompt,
                                                       &S::translationPromptChanged, QString()),
        settingRow("translationUsesFullContext", &S::m_translationUsesFullContext, &S::translationUsesFullContextChanged, true),
        settingRow("primarySubtitleLanguage", &S::m_primarySubtitleLanguage, &S::primarySubtitleLanguageChanged,
                   QStringLiteral("zh-Hans")),
        settingRow("secondarySubtitleLanguage", &S::m_secondarySubtitleLanguage, &S::secondarySubtitleLanguageChanged,
                   QStringLiteral("original")),
        settingRow("subtitleSize", &S::m_subtitleSize, &S::subtitleSizeChanged, SubtitleSize::Medium),
        settingRow("showsSpeakerNames", &S::m_showsSpeakerNames, &S::showsSpeakerNamesChanged, true),
        settingRow("cinemaAutoFullScreen", &S::m_cinemaAutoFullScreen, &S::cinemaAutoFullScreenChanged, false),
        settingRow<S, float, PlaybackSpeedCodec>("playbackSpeed", &S::m_playbackSpeed, &S::playbackSpeedChanged, 1.0f),
        settingRow("exportEncoder", &S::m_exportEncoder, &S::exportEncoderChanged, VideoEncoder::VideoToolbox),
        settingRow("importMode", &S::m_importMode, &S::importModeChanged, VideoImportMode::Copy),
        settingRow("studioSubtitleDelivery", &S::m_studioSubtitleDelivery, &S::studioSubtitleDeliveryChanged,
                   SubtitleDelivery::BurnIn),
        settingRow("studioExportQuality", &S::m_studioExportQuality, &S::studioExportQualityChanged, ExportQuality::P1080),
        settingRow<S, bool, LenientFlagCodec>("studioExportsFCPXML", &S::m_studioExportsFCPXML,
                                              &S::studioExportsFCPXMLChanged, false),
        settingRow("studioWatermark", &S::m_studioWatermark, &S::studioWatermarkChanged, true),
        settingRow("clipFinderProvider", &S::m_clipFinderProvider, &S::clipFinderProviderChanged, QString()),
        settingRow("clipFinderModel", &S::m_clipFinderModel, &S::clipFinderModelChanged, QString()),
        settingRow("clipFinderAmount", &S::m_clipFinderAmount, &S::clipFinderAmountChanged, ClipAmount::Some),
    };
    return table;
}

// Covers only the rows above. The selected provider, the enabled set, the provider options and the
// secrets are not rows, and are read by loadProviderSettings.
void AppSettings::loadTable()
{
    loadSettings(settingTable(), *this, m_defaults);
}

// Finds the row by its signal, so a setter names neither the key nor the codec. T is deduced from
// the value and has to agree with the type of the row's member. Because the body stands in this
// source file, code elsewhere goes through the setters, as setClipFinderChoice does.
template <class T>
void AppSettings::write(void (AppSettings::*changed)(), const T &value)
{
    writeSetting(*this, m_defaults, settingFor(settingTable(), changed), value);
}

QJsonObject AppSettings::persistedValues() const
{
    // Starts from what m_providers lists and adds the table rows to the same object, so the result
    // covers both groups. assignPersistedValue accepts keys from the same two sources.
    QJsonObject values = m_providers->persistedValues();
    insertSettingValues(settingTable(), *this, values);
    return values;
}

void AppSettings::assignPersistedValue(const QString &key, const QJsonValue &value)
{
    // The table is asked first, and m_providers only if no row claims the key, so a name used in
    // both places would be handled by the table. The error is raised only when both refuse. Its
    // text is translated and names the key, while the code "invalid_setting" stays the same in
    // every language, so callers should test the code.
    if (!assignSetting(settingTable(), *this, m_defaults, key, value) && !m_providers->assignPersistedValue(key, value))
        throw AppError(QCoreApplication::translate("Settings", "没有名为“%1”的设置。").arg(key), "invalid_setting");
}

// ---- Assignments ----

void AppSettings::setLibraryPath(const QString &value) { write(&AppSettings::libraryPathChanged, value); }
void AppSettings::setRecentLibraryPaths(const QStringList &value) { write(&AppSettings::recentLibraryPathsChanged, value); }
// This row, smartLineBreaks and studioExportsFCPXML use LenientFlagCodec; the other flags keep the
// codec that settingRow picks for a bool.
void AppSettings::setHasCompletedOnboarding(bool value) { write(&AppSettings::hasCompletedOnboardingChanged, value); }
// The only row with an extra action: applyUsageSharing passes the choice on to the usage events,
// so assigning the member directly would leave reporting in its previous state.
void AppSettings::setSharesUsageData(bool value) { write(&AppSettings::sharesUsageDataChanged, value); }
// Saved through AppLanguageCodec under "AppleLanguages", the key macOS itself consults for an
// app's preferred languages. That is why the value is a list, and why System removes it instead of
// storing a word for it.
void AppSettings::setAppLanguage(AppLanguage value) { write(&AppSettings::appLanguageChanged, value); }
void AppSettings::setDownloadQuality(DownloadQuality value) { write(&AppSettings::downloadQualityChanged, value); }
void AppSettings::setDownloadPlayback(DownloadPlayback value) { write(&AppSettings::downloadPlaybackChanged, value); }
void AppSettings::setDownloadSubtitlePlan(DownloadSubtitlePlan value) { write(&AppSettings::downloadSubtitlePlanChanged, value); }
void AppSettings::setDownloadPlatformSubtitles(bool value) { write(&AppSettings::downloadPlatformSubtitlesChanged, value); }
void AppSettings::setCookieBrowser(CookieBrowser value) { write(&AppSettings::cookieBrowserChanged, value); }
void AppSettings::setProxy(const QString &value) { write(&AppSettings::proxyChanged, value); }
void AppSettings::setCustomYtDlpPath(const QString &value) { write(&AppSettings::customYtDlpPathChanged, value); }
void AppSettings::setCustomFFmpegPath(const QString &value) { write(&AppSettings::customFFmpegPathChanged, value); }
void AppSettings::storeWhisperModelID(const QString &value) { write(&AppSettings::whisperModelIDChanged, value); }
void AppSettings::setWhisperLanguage(const QString &value) { write(&AppSettings::whisperLanguageChanged, value); }
// The parameter is qint64 to match the member and the std::function<qint64()> default in the row;
// with a plain int, write would deduce a different type from the row's.
void AppSettings::setWhisperThreads(qint64 value) { write(&AppSettings::whisperThreadsChanged, value); }
void AppSettings::setSmartLineBreaks(bool value) { write(&AppSettings::smartLineBreaksChanged, value); }
void AppSettings::setHuggingFaceEndpoint(const QString &value) { write(&AppSettings::huggingFaceEndpointChanged, value); }
void AppSettings::setTargetLanguageCode(const QString &value) { write(&AppSettings::targetLanguageCodeChanged, value); }
// Once a prompt has been stored, TranslationPromptCodec no longer builds one from the older extra
// prompt.
void AppSettings::setTranslationPrompt(const QString &value) { write(&AppSettings::translationPromptChanged, value); }
void AppSettings::setTranslationUsesFullContext(bool value) { write(&AppSettings::translationUsesFullContextChanged, value); }
void AppSettings::setPrimarySubtitleLanguage(const QString &value) { write(&AppSettings::primarySubtitleLanguageChanged, value); }
// Takes more than language codes: the default is the word "original", so code that reads this
// setting must handle that word before treating the text as a code.
void AppSettings::setSecondarySubtitleLanguage(const QString &value) { write(&AppSettings::secondarySubtitleLanguageChanged, value); }
void AppSettings::setSubtitleSize(SubtitleSize value) { write(&AppSettings::subtitleSizeChanged, value); }
void AppSettings::setShowsSpeakerNames(bool value) { write(&AppSettings::showsSpeakerNamesChanged, value); }
void AppSettings::setCinemaAutoFullScreen(bool value) { write(&AppSettings::cinemaAutoFullScreenChanged, value); }
// The type is float like the member and the 1.0f default, and the row names PlaybackSpeedCodec, so
// a change of type has to be made in all of these together.
void AppSettings::setPlaybackSpeed(float value) { write(&AppSettings::playbackSpeedChanged, value); }
void AppSettings::setExportEncoder(VideoEncoder value) { write(&AppSettings::exportEncoderChanged, value); }
void AppSettings::setImportMode(VideoImportMode value) { write(&AppSettings::importModeChanged, value); }
void AppSettings::setStudioSubtitleDelivery(SubtitleDelivery value) { write(&AppSettings::studioSubtitleDeliveryChanged, value); }
void AppSettings::setStudioExportQuality(ExportQuality value) { write(&AppSettings::studioExportQualityChanged, value); }
void AppSettings::setStudioExportsFCPXML(bool value) { write(&AppSettings::studioExportsFCPXMLChanged, value); }
void AppSettings::setStudioWatermark(bool value) { write(&AppSettings::studioWatermarkChanged, value); }
// Holds the provider's raw value as text, not as an enum, so it can also hold nothing or an id
// that no longer exists; clipFinderChoice parses it on each use and falls back if that fails.
void AppSettings::setClipFinderProvider(const QString &value) { write(&AppSettings::clipFinderProviderChanged, value); }
// Has an effect only together with a saved provider that is enabled and ready. To change both, use
// setClipFinderChoice, which also skips a half that is unchanged.
void AppSettings::setClipFinderModel(const QString &value) { write(&AppSettings::clipFinderModelChanged, value); }
void AppSettings::setClipFinderAmount(ClipAmount value) { write(&AppSettings::clipFinderAmountChanged, value); }

} // namespace pelko
