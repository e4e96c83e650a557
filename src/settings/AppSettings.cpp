#include "settings/AppSettings.h"

#include "platform/KeychainStore.h"
#include "settings/MachineFacts.h"
#include "platform/UsageEvents.h"
#include "settings/UserDefaults.h"

#include <QJsonArray>

#include <charconv>

namespace pelko {
namespace {

const QList<float> listedSpeeds = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f};

template <class T>
bool store(AppSettings *self, T &field, const T &value, void (AppSettings::*changed)())
{
    if (field == value) {
        field = value;
        return false;
    }
    field = value;
    emit(self->*changed)();
    return true;
}

// The shortest text that reads back as the same float, so 1.1 is written as 1.1.
double floatForJson(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, int(result.ptr - buffer)).toDouble();
}

template <class E>
E readChoice(const UserDefaults &defaults, const char *key, std::optional<E> (*parse)(const QString &),
             E fallback)
{
    const std::optional<QString> text = defaults.string(QString::fromLatin1(key));
    return text ? parse(*text).value_or(fallback) : fallback;
}

QJsonArray stringArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

AppSettings::AppSettings(UserDefaults &defaults, KeychainStore &keychain, UsageEvents *usage,
                         QObject *parent)
    : QObject(parent), m_defaults(defaults), m_keychain(keychain),
      m_usage(usage ? *usage : UsageEvents::none())
{
    load();
}

void AppSettings::load()
{
    const UserDefaults &d = m_defaults;
    m_readyProviders.reset();

    m_libraryPath = d.string("currentLibraryPath").value_or(QString());
    m_recentLibraryPaths = d.stringList("recentLibraryPaths").value_or(QStringList());
    m_hasCompletedOnboarding = d.boolReading("hasCompletedOnboarding");
    m_sharesUsageData = d.boolean("sharesUsageData").value_or(true);
    m_appLanguage = readAppLanguage(d);
    m_launchLanguage = m_appLanguage;
    m_downloadQuality = readChoice(d, "downloadQuality", parseRaw<DownloadQuality>, DownloadQuality::Compatible1080);
    m_downloadPlayback = d.string("downloadPlayback") == QStringLiteral("online")
        ? DownloadPlayback::Online
        : DownloadPlayback::Save;
    m_downloadSubtitlePlan = readChoice(d, "downloadSubtitlePlan", parseRaw<DownloadSubtitlePlan>, DownloadSubtitlePlan::None);
    m_downloadPlatformSubtitles = d.boolean("downloadPlatformSubtitles").value_or(true);
    m_cookieBrowser = readChoice(d, "cookieBrowser", parseRaw<CookieBrowser>, CookieBrowser::None);
    m_proxy = d.string("proxy").value_or(QString());
    m_customYtDlpPath = d.string("customYtDlpPath").value_or(QString());
    m_customFFmpegPath = d.string("customFFmpegPath").value_or(QString());
    m_whisperModelID = d.string("whisperModelID").value_or(QString::fromLatin1(defaultWhisperModelID));
    m_whisperLanguage = d.string("whisperLanguage").value_or(QStringLiteral("auto"));
    const std::optional<qint64> threads = d.integer("whisperThreads");
    m_whisperThreads = threads ? *threads : defaultWhisperThreads();
    m_smartLineBreaks = d.boolReading("smartLineBreaks");
    m_huggingFaceEndpoint = d.string("huggingFaceEndpoint").value_or(QString::fromLatin1(defaultHuggingFaceEndpoint));

    // Every secret of the settings in one read: each look-up is a round trip to the keyring.
    QStringList secretNames = providerSecretNames();
    secretNames << legacyKeyItemName();
    const QHash<QString, QString> secrets = m_keychain.getMany(secretNames);
    loadProviderSettings(secrets);

    m_targetLanguageCode = d.string("targetLanguageCode").value_or(QStringLiteral("zh-Hans"));
    m_translationPrompt = readTranslationPrompt();
    m_translationUsesFullContext = d.boolean("translationUsesFullContext").value_or(true);
    m_primarySubtitleLanguage = d.string("primarySubtitleLanguage").value_or(QStringLiteral("zh-Hans"));
    m_secondarySubtitleLanguage = d.string("secondarySubtitleLanguage").value_or(QStringLiteral("original"));
    m_subtitleSize = readChoice(d, "subtitleSize", parseRaw<SubtitleSize>, SubtitleSize::Medium);
    m_showsSpeakerNames = d.boolean("showsSpeakerNames").value_or(true);
    m_cinemaAutoFullScreen = d.boolean("cinemaAutoFullScreen").value_or(false);
    const std::optional<double> speed = d.number("playbackSpeed");
    m_playbackSpeed = speed && listedSpeeds.contains(float(*speed)) && double(float(*speed)) == *speed
        ? float(*speed)
        : 1.0f;
    m_exportEncoder = d.string("exportEncoder") == QStringLiteral("x264") ? VideoEncoder::X264
                                                                         : VideoEncoder::VideoToolbox;
    m_importMode = d.string("importMode") == QStringLiteral("link") ? VideoImportMode::Link : VideoImportMode::Copy;
    m_studioSubtitleDelivery = readChoice(d, "studioSubtitleDelivery", parseRaw<SubtitleDelivery>, SubtitleDelivery::BurnIn);
    m_studioExportQuality = readChoice(d, "studioExportQuality", parseRaw<ExportQuality>, ExportQuality::P1080);
    m_studioExportsFCPXML = d.boolReading("studioExportsFCPXML");
    m_studioWatermark = d.boolean("studioWatermark").value_or(true);
    m_clipFinderProvider = d.string("clipFinderProvider").value_or(QString());
    m_clipFinderModel = d.string("clipFinderModel").value_or(QString());
    m_clipFinderAmount = readChoice(d, "clipFinderAmount", parseRaw<ClipAmount>, ClipAmount::Some);

    const auto oldKey = secrets.constFind(legacyKeyItemName());
    migrateLegacyProvider(oldKey == secrets.cend() ? std::nullopt : std::make_optional(*oldKey));
    if (!m_defaults.contains("enabledProviders"))
        computeFirstRunProviders();
    migrateTranslationPace();

    ProviderSet ready;
    for (LLMProviderID provider : m_enabledProviders) {
        if (isProviderReady(provider))
            ready.insert(provider);
    }
    m_readyProviders = ready;
}

AppLanguage AppSettings::readAppLanguage(const UserDefaults &defaults)
{
    const std::optional<QStringList> codes = defaults.stringList("AppleLanguages");
    if (!codes || codes->isEmpty())
        return AppLanguage::System;
    const QString &code = codes->first();
    for (AppLanguage language : allCases<AppLanguage>()) {
        if (language == AppLanguage::System)
            continue;
        const QString own = rawValue(language);
        if (code == own || code.startsWith(own + QLatin1Char('-')))
            return language;
    }
    return AppLanguage::System;
}

void AppSettings::persistAppLanguage(UserDefaults &defaults, AppLanguage language)
{
    if (language == AppLanguage::System)
        defaults.remove("AppleLanguages");
    else
        defaults.setValue("AppleLanguages", QJsonArray{rawValue(language)});
}

// ---- Assignments ----

void AppSettings::setLibraryPath(const QString &value)
{
    store(this, m_libraryPath, value, &AppSettings::libraryPathChanged);
    m_defaults.setValue("currentLibraryPath", value);
}

void AppSettings::setRecentLibraryPaths(const QStringList &value)
{
    store(this, m_recentLibraryPaths, value, &AppSettings::recentLibraryPathsChanged);
    m_defaults.setValue("recentLibraryPaths", stringArray(value));
}

void AppSettings::setHasCompletedOnboarding(bool value)
{
    store(this, m_hasCompletedOnboarding, value, &AppSettings::hasCompletedOnboardingChanged);
    m_defaults.setValue("hasCompletedOnboarding", value);
}

void AppSettings::setSharesUsageData(bool value)
{
    store(this, m_sharesUsageData, value, &AppSettings::sharesUsageDataChanged);
    m_defaults.setValue("sharesUsageData", value);
    // The last event goes out before the opt-out takes effect.
    if (!value && m_usage.isStarted())
        m_usage.capture(QStringLiteral("analytics_disabled"));
    if (m_usage.isStarted())
        m_usage.setOptOut(!value);
}

void AppSettings::setAppLanguage(AppLanguage value)
{
    store(this, m_appLanguage, value, &AppSettings::appLanguageChanged);
    persistAppLanguage(m_defaults, value);
}

void AppSettings::setDownloadQuality(DownloadQuality value)
{
    store(this, m_downloadQuality, value, &AppSettings::downloadQualityChanged);
    m_defaults.setValue("downloadQuality", rawValue(value));
}

void AppSettings::setDownloadPlayback(DownloadPlayback value)
{
    store(this, m_downloadPlayback, value, &AppSettings::downloadPlaybackChanged);
    m_defaults.setValue("downloadPlayback", rawValue(value));
}

void AppSettings::setDownloadSubtitlePlan(DownloadSubtitlePlan value)
{
    store(this, m_downloadSubtitlePlan, value, &AppSettings::downloadSubtitlePlanChanged);
    m_defaults.setValue("downloadSubtitlePlan", rawValue(value));
}

void AppSettings::setDownloadPlatformSubtitles(bool value)
{
    store(this, m_downloadPlatformSubtitles, value, &AppSettings::downloadPlatformSubtitlesChanged);
    m_defaults.setValue("downloadPlatformSubtitles", value);
}

void AppSettings::setCookieBrowser(CookieBrowser value)
{
    store(this, m_cookieBrowser, value, &AppSettings::cookieBrowserChanged);
    m_defaults.setValue("cookieBrowser", rawValue(value));
}

void AppSettings::setProxy(const QString &value)
{
    store(this, m_proxy, value, &AppSettings::proxyChanged);
    m_defaults.setValue("proxy", value);
}

void AppSettings::setCustomYtDlpPath(const QString &value)
{
    store(this, m_customYtDlpPath, value, &AppSettings::customYtDlpPathChanged);
    m_defaults.setValue("customYtDlpPath", value);
}

void AppSettings::setCustomFFmpegPath(const QString &value)
{
    store(this, m_customFFmpegPath, value, &AppSettings::customFFmpegPathChanged);
    m_defaults.setValue("customFFmpegPath", value);
}

void AppSettings::storeWhisperModelID(const QString &value)
{
    store(this, m_whisperModelID, value, &AppSettings::whisperModelIDChanged);
    m_defaults.setValue("whisperModelID", value);
}

void AppSettings::setWhisperLanguage(const QString &value)
{
    store(this, m_whisperLanguage, value, &AppSettings::whisperLanguageChanged);
    m_defaults.setValue("whisperLanguage", value);
}

void AppSettings::setWhisperThreads(qint64 value)
{
    store(this, m_whisperThreads, value, &AppSettings::whisperThreadsChanged);
    m_defaults.setValue("whisperThreads", double(value));
}

void AppSettings::setSmartLineBreaks(bool value)
{
    store(this, m_smartLineBreaks, value, &AppSettings::smartLineBreaksChanged);
    m_defaults.setValue("smartLineBreaks", value);
}

void AppSettings::setHuggingFaceEndpoint(const QString &value)
{
    store(this, m_huggingFaceEndpoint, value, &AppSettings::huggingFaceEndpointChanged);
    m_defaults.setValue("huggingFaceEndpoint", value);
}

void AppSettings::setTargetLanguageCode(const QString &value)
{
    store(this, m_targetLanguageCode, value, &AppSettings::targetLanguageCodeChanged);
    m_defaults.setValue("targetLanguageCode", value);
}

void AppSettings::setTranslationPrompt(const QString &value)
{
    store(this, m_translationPrompt, value, &AppSettings::translationPromptChanged);
    m_defaults.setValue("translationPrompt", value);
}

void AppSettings::setTranslationUsesFullContext(bool value)
{
    store(this, m_translationUsesFullContext, value, &AppSettings::translationUsesFullContextChanged);
    m_defaults.setValue("translationUsesFullContext", value);
}

void AppSettings::setPrimarySubtitleLanguage(const QString &value)
{
    store(this, m_primarySubtitleLanguage, value, &AppSettings::primarySubtitleLanguageChanged);
    m_defaults.setValue("primarySubtitleLanguage", value);
}

void AppSettings::setSecondarySubtitleLanguage(const QString &value)
{
    store(this, m_secondarySubtitleLanguage, value, &AppSettings::secondarySubtitleLanguageChanged);
    m_defaults.setValue("secondarySubtitleLanguage", value);
}

void AppSettings::setSubtitleSize(SubtitleSize value)
{
    store(this, m_subtitleSize, value, &AppSettings::subtitleSizeChanged);
    m_defaults.setValue("subtitleSize", rawValue(value));
}

void AppSettings::setShowsSpeakerNames(bool value)
{
    store(this, m_showsSpeakerNames, value, &AppSettings::showsSpeakerNamesChanged);
    m_defaults.setValue("showsSpeakerNames", value);
}

void AppSettings::setCinemaAutoFullScreen(bool value)
{
    store(this, m_cinemaAutoFullScreen, value, &AppSettings::cinemaAutoFullScreenChanged);
    m_defaults.setValue("cinemaAutoFullScreen", value);
}

void AppSettings::setPlaybackSpeed(float value)
{
    store(this, m_playbackSpeed, value, &AppSettings::playbackSpeedChanged);
    m_defaults.setValue("playbackSpeed", floatForJson(value));
}

void AppSettings::setExportEncoder(VideoEncoder value)
{
    store(this, m_exportEncoder, value, &AppSettings::exportEncoderChanged);
    m_defaults.setValue("exportEncoder", rawValue(value));
}

void AppSettings::setImportMode(VideoImportMode value)
{
    store(this, m_importMode, value, &AppSettings::importModeChanged);
    m_defaults.setValue("importMode", rawValue(value));
}

void AppSettings::setStudioSubtitleDelivery(SubtitleDelivery value)
{
    store(this, m_studioSubtitleDelivery, value, &AppSettings::studioSubtitleDeliveryChanged);
    m_defaults.setValue("studioSubtitleDelivery", rawValue(value));
}

void AppSettings::setStudioExportQuality(ExportQuality value)
{
    store(this, m_studioExportQuality, value, &AppSettings::studioExportQualityChanged);
    m_defaults.setValue("studioExportQuality", rawValue(value));
}

void AppSettings::setStudioExportsFCPXML(bool value)
{
    store(this, m_studioExportsFCPXML, value, &AppSettings::studioExportsFCPXMLChanged);
    m_defaults.setValue("studioExportsFCPXML", value);
}

void AppSettings::setStudioWatermark(bool value)
{
    store(this, m_studioWatermark, value, &AppSettings::studioWatermarkChanged);
    m_defaults.setValue("studioWatermark", value);
}

void AppSettings::setClipFinderProvider(const QString &value)
{
    store(this, m_clipFinderProvider, value, &AppSettings::clipFinderProviderChanged);
    m_defaults.setValue("clipFinderProvider", value);
}

void AppSettings::setClipFinderModel(const QString &value)
{
    store(this, m_clipFinderModel, value, &AppSettings::clipFinderModelChanged);
    m_defaults.setValue("clipFinderModel", value);
}

void AppSettings::setClipFinderAmount(ClipAmount value)
{
    store(this, m_clipFinderAmount, value, &AppSettings::clipFinderAmountChanged);
    m_defaults.setValue("clipFinderAmount", rawValue(value));
}

void AppSettings::noteLibraryOpened(const QUrl &folder)
{
    const QString path = folder.path();
    setLibraryPath(path);
    QStringList recent{path};
    for (const QString &entry : m_recentLibraryPaths) {
        if (entry != path)
            recent.append(entry);
    }
    setRecentLibraryPaths(recent.mid(0, 5));
}

void AppSettings::forgetRecentLibrary(const QString &path)
{
    QStringList recent = m_recentLibraryPaths;
    recent.removeAll(path);
    setRecentLibraryPaths(recent);
    if (m_libraryPath == path)
        setLibraryPath(QString());
}

} // namespace pelko
