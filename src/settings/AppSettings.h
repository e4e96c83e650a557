/*
 * Declares the object through which the program reads, changes and observes its persisted
 * settings. A setting is made of a member, a getter, a setter, a change signal and a Q_PROPERTY
 * that ties them together, plus a row in the setting table. loadTable() fills the members at
 * construction, and later assignments go out through write(). Translation providers and proxy
 * credentials are kept by two child objects instead, which load() fills after the table. A few
 * methods combine several settings into one answer, so callers should prefer them to the raw
 * values.
 */
#pragma once

#include "export/ExportChoices.h"
#include "library/LibraryTypes.h"
#include "model/SubtitleChoices.h"
#include "online/DownloadChoices.h"
#include "settings/SettingsChoices.h"
#include "settings/TranslationProviderSettings.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pelko {

// Names are enough for these classes, since this header holds them by reference or pointer; code
// that calls into them needs their own headers.
class KeychainStore;
class ProxyCredentials;
class UserDefaults;
// The incomplete template is enough to declare settingTable(), which returns a reference to a
// list; code that reads the rows needs the full definition.
template <class Owner>
struct SettingDescriptor;
class UsageEvents;

// Every user setting. Each persisted property is one user-defaults key (as a rule of the same
// name). Assigning writes through at once, even an unchanged value, and notifies only on a real
// change. A stored value that is missing, of the wrong type or not a known raw value loads as
// the default. The translation services are a part of their own (`providers`). Main thread only.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString libraryPath READ libraryPath WRITE setLibraryPath NOTIFY libraryPathChanged)
    Q_PROPERTY(QStringList recentLibraryPaths READ recentLibraryPaths WRITE setRecentLibraryPaths NOTIFY recentLibraryPathsChanged)
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding WRITE setHasCompletedOnboarding NOTIFY hasCompletedOnboardingChanged)
    Q_PROPERTY(bool sharesUsageData READ sharesUsageData WRITE setSharesUsageData NOTIFY sharesUsageDataChanged)
    Q_PROPERTY(pelko::AppLanguage appLanguage READ appLanguage WRITE setAppLanguage NOTIFY appLanguageChanged)
    Q_PROPERTY(pelko::AppLanguage launchLanguage READ launchLanguage CONSTANT)
    Q_PROPERTY(pelko::DownloadQuality downloadQuality READ downloadQuality WRITE setDownloadQuality NOTIFY downloadQualityChanged)
    Q_PROPERTY(pelko::DownloadPlayback downloadPlayback READ downloadPlayback WRITE setDownloadPlayback NOTIFY downloadPlaybackChanged)
    Q_PROPERTY(pelko::DownloadSubtitlePlan downloadSubtitlePlan READ downloadSubtitlePlan WRITE setDownloadSubtitlePlan NOTIFY downloadSubtitlePlanChanged)
    Q_PROPERTY(bool downloadPlatformSubtitles READ downloadPlatformSubtitles WRITE setDownloadPlatformSubtitles NOTIFY downloadPlatformSubtitlesChanged)
    Q_PROPERTY(pelko::CookieBrowser cookieBrowser READ cookieBrowser WRITE setCookieBrowser NOTIFY cookieBrowserChanged)
    Q_PROPERTY(QString proxy READ proxy WRITE setProxy NOTIFY proxyChanged)
    Q_PROPERTY(QString customYtDlpPath READ customYtDlpPath WRITE setCustomYtDlpPath NOTIFY customYtDlpPathChanged)
    Q_PROPERTY(QString customFFmpegPath READ customFFmpegPath WRITE setCustomFFmpegPath NOTIFY customFFmpegPathChanged)
    Q_PROPERTY(QString whisperModelID READ whisperModelID WRITE storeWhisperModelID NOTIFY whisperModelIDChanged)
    Q_PROPERTY(QString whisperLanguage READ whisperLanguage WRITE setWhisperLanguage NOTIFY whisperLanguageChanged)
    Q_PROPERTY(qint64 whisperThreads READ whisperThreads WRITE setWhisperThreads NOTIFY whisperThreadsChanged)
    Q_PROPERTY(bool smartLineBreaks READ smartLineBreaks WRITE setSmartLineBreaks NOTIFY smartLineBreaksChanged)
    Q_PROPERTY(QString huggingFaceEndpoint READ huggingFaceEndpoint WRITE setHuggingFaceEndpoint NOTIFY huggingFaceEndpointChanged)
    Q_PROPERTY(QString targetLanguageCode READ targetLanguageCode WRITE setTargetLanguageCode NOTIFY targetLanguageCodeChanged)
    Q_PROPERTY(QString translationPrompt READ translationPrompt WRITE setTranslationPrompt NOTIFY translationPromptChanged)
    Q_PROPERTY(bool translationUsesFullContext READ translationUsesFullContext WRITE setTranslationUsesFullContext NOTIFY translationUsesFullContextChanged)
    Q_PROPERTY(QString primarySubtitleLanguage READ primarySubtitleLanguage WRITE setPrimarySubtitleLanguage NOTIFY primarySubtitleLanguageChanged)
    Q_PROPERTY(QString secondarySubtitleLanguage READ secondarySubtitleLanguage WRITE setSecondarySubtitleLanguage NOTIFY secondarySubtitleLanguageChanged)
    Q_PROPERTY(pelko::SubtitleSize subtitleSize READ subtitleSize WRITE setSubtitleSize NOTIFY subtitleSizeChanged)
    Q_PROPERTY(bool showsSpeakerNames READ showsSpeakerNames WRITE setShowsSpeakerNames NOTIFY showsSpeakerNamesChanged)
    Q_PROPERTY(bool cinemaAutoFullScreen READ cinemaAutoFullScreen WRITE setCinemaAutoFullScreen NOTIFY cinemaAutoFullScreenChanged)
    Q_PROPERTY(float playbackSpeed READ playbackSpeed WRITE setPlaybackSpeed NOTIFY playbackSpeedChanged)
    Q_PROPERTY(pelko::VideoEncoder exportEncoder READ exportEncoder WRITE setExportEncoder NOTIFY exportEncoderChanged)
    Q_PROPERTY(pelko::VideoImportMode importMode READ importMode WRITE setImportMode NOTIFY importModeChanged)
    Q_PROPERTY(pelko::SubtitleDelivery studioSubtitleDelivery READ studioSubtitleDelivery WRITE setStudioSubtitleDelivery NOTIFY studioSubtitleDeliveryChanged)
    Q_PROPERTY(pelko::ExportQuality studioExportQuality READ studioExportQuality WRITE setStudioExportQuality NOTIFY studioExportQualityChanged)
    Q_PROPERTY(bool studioExportsFCPXML READ studioExportsFCPXML WRITE setStudioExportsFCPXML NOTIFY studioExportsFCPXMLChanged)
    Q_PROPERTY(bool studioWatermark READ studioWatermark WRITE setStudioWatermark NOTIFY studioWatermarkChanged)
    Q_PROPERTY(QString clipFinderProvider READ clipFinderProvider WRITE setClipFinderProvider NOTIFY clipFinderProviderChanged)
    Q_PROPERTY(QString clipFinderModel READ clipFinderModel WRITE setClipFinderModel NOTIFY clipFinderModelChanged)
    Q_PROPERTY(pelko::ClipAmount clipFinderAmount READ clipFinderAmount WRITE setClipFinderAmount NOTIFY clipFinderAmountChanged)
    Q_PROPERTY(pelko::TranslationProviderSettings *providers READ providers CONSTANT)

public:
    // Loads every setting, runs the conversions of older settings and computes the ready set.
    // `usage` may be null (nothing recorded).
    AppSettings(UserDefaults &defaults, KeychainStore &keychain, UsageEvents *usage = nullptr,
                QObject *parent = nullptr);

    // These two constants are not the initial values of their members: m_whisperModelID and
    // m_huggingFaceEndpoint start out empty until loading has run.
    static constexpr const char *defaultWhisperModelID = "large-v3-turbo-q5_0";
    static constexpr const char *defaultHuggingFaceEndpoint = "https://huggingface.co";

    // Hands out the store itself. A value written straight into it does not pass through the
    // setters here, so the members and signals of this class take no part in it.
    UserDefaults &defaults() const { return m_defaults; }
    // The translation services: chosen, enabled, their options, keys and headers.
    TranslationProviderSettings *providers() const { return m_providers; }
    // The proxy's user and password, which live in the keyring; `proxy` holds the rest.
    ProxyCredentials *proxyCredentials() const { return m_proxyCredentials; }
    // The proxy to connect through: `proxy` with the keyring's user and password put back in.
    QString proxyForConnections() const;

    // The getters return copies of the members. Qt's strings and lists share their data until one
    // side changes, so this is cheap, but a copy kept by the caller does not follow later changes.
    QString libraryPath() const { return m_libraryPath; }
    // Newest first, in the order that noteLibraryOpened() builds.
    QStringList recentLibraryPaths() const { return m_recentLibraryPaths; }
    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }
    bool sharesUsageData() const { return m_sharesUsageData; }
    AppLanguage appLanguage() const { return m_appLanguage; }
    // The value of appLanguage when the settings were loaded. If the two differ, the language has
    // been changed since the start.
    AppLanguage launchLanguage() const { return m_launchLanguage; }
    DownloadQuality downloadQuality() const { return m_downloadQuality; }
    DownloadPlayback downloadPlayback() const { return m_downloadPlayback; }
    DownloadSubtitlePlan downloadSubtitlePlan() const { return m_downloadSubtitlePlan; }
    bool downloadPlatformSubtitles() const { return m_downloadPlatformSubtitles; }
    CookieBrowser cookieBrowser() const { return m_cookieBrowser; }
    // Can still contain a user and password if the keyring refused them, so take care when showing
    // or logging it. Connections need proxyForConnections(), because the usual value here lacks
    // the credentials.
    QString proxy() const { return m_proxy; }
    // Empty text means that no custom path is set, and the tool is then found by automatic
    // detection. The same holds for customFFmpegPath.
    QString customYtDlpPath() const { return m_customYtDlpPath; }
    QString customFFmpegPath() const { return m_customFFmpegPath; }
    QString whisperModelID() const { return m_whisperModelID; }
    QString whisperLanguage() const { return m_whisperLanguage; }
    qint64 whisperThreads() const { return m_whisperThreads; }
    bool smartLineBreaks() const { return m_smartLineBreaks; }
    QString huggingFaceEndpoint() const { return m_huggingFaceEndpoint; }
    QString targetLanguageCode() const { return m_targetLanguageCode; }
    // Empty is a valid value: readTranslationPrompt() gives it when neither a prompt nor an older
    // extra prompt is stored.
    QString translationPrompt() const { return m_translationPrompt; }
    bool translationUsesFullContext() const { return m_translationUsesFullContext; }
    QString primarySubtitleLanguage() const { return m_primarySubtitleLanguage; }
    QString secondarySubtitleLanguage() const { return m_secondarySubtitleLanguage; }
    SubtitleSize subtitleSize() const { return m_subtitleSize; }
    bool showsSpeakerNames() const { return m_showsSpeakerNames; }
    bool cinemaAutoFullScreen() const { return m_cinemaAutoFullScreen; }
    // May hold a speed outside the list until the next load. If 1.3 were not a listed speed, it
    // would read back as 1.3 in this run and as the default after a restart.
    float playbackSpeed() const { return m_playbackSpeed; }
    VideoEncoder exportEncoder() const { return m_exportEncoder; }
    VideoImportMode importMode() const { return m_importMode; }
    SubtitleDelivery studioSubtitleDelivery() const { return m_studioSubtitleDelivery; }
    ExportQuality studioExportQuality() const { return m_studioExportQuality; }
    bool studioExportsFCPXML() const { return m_studioExportsFCPXML; }
    bool studioWatermark() const { return m_studioWatermark; }
    // The raw text of a provider, which may be empty or name one that is not usable. Use
    // clipFinderChoice() to get a provider that can be called.
    QString clipFinderProvider() const { return m_clipFinderProvider; }
    // Belongs to clipFinderProvider and is read together with it; an empty model makes
    // clipFinderChoice() pass over the saved provider.
    QString clipFinderModel() const { return m_clipFinderModel; }
    ClipAmount clipFinderAmount() const { return m_clipFinderAmount; }

    // A change also reaches the constructor's handler, which notes the path apart from the
    // settings file unless that file could not be read.
    void setLibraryPath(const QString &value);
    // noteLibraryOpened() removes duplicates and cuts the list to five before it calls this, so a
    // caller with a list of its own should do the same.
    void setRecentLibraryPaths(const QStringList &value);
    void setHasCompletedOnboarding(bool value);
    void setSharesUsageData(bool value);
    void setAppLanguage(AppLanguage value);
    void setDownloadQuality(DownloadQuality value);
    void setDownloadPlayback(DownloadPlayback value);
    void setDownloadSubtitlePlan(DownloadSubtitlePlan value);
    void setDownloadPlatformSubtitles(bool value);
    void setCookieBrowser(CookieBrowser value);
    // load() calls this as well, with the bare address, once the keyring has taken the
    // credentials.
    void setProxy(const QString &value);
    // To change the path of a tool in use, go through ToolManager::setCustomPath(), which stores
    // the text and then detects the tool again. The same holds for setCustomFFmpegPath().
    void setCustomYtDlpPath(const QString &value);
    void setCustomFFmpegPath(const QString &value);
    // Breaks the naming pattern of the other setters; the WRITE part of the whisperModelID
    // property refers to it by this name.
    void storeWhisperModelID(const QString &value);
    void setWhisperLanguage(const QString &value);
    void setWhisperThreads(qint64 value);
    void setSmartLineBreaks(bool value);
    void setHuggingFaceEndpoint(const QString &value);
    void setTargetLanguageCode(const QString &value);
    void setTranslationPrompt(const QString &value);
    void setTranslationUsesFullContext(bool value);
    void setPrimarySubtitleLanguage(const QString &value);
    void setSecondarySubtitleLanguage(const QString &value);
    void setSubtitleSize(SubtitleSize value);
    void setShowsSpeakerNames(bool value);
    void setCinemaAutoFullScreen(bool value);
    void setPlaybackSpeed(float value); // written unchanged; only listed speeds survive a load
    void setExportEncoder(VideoEncoder value);
    void setImportMode(VideoImportMode value);
    void setStudioSubtitleDelivery(SubtitleDelivery value);
    void setStudioExportQuality(ExportQuality value);
    void setStudioExportsFCPXML(bool value);
    void setStudioWatermark(bool value);
    // Takes a provider's raw text. setClipFinderChoice() is the way to change provider and model
    // together.
    void setClipFinderProvider(const QString &value);
    void setClipFinderModel(const QString &value);
    void setClipFinderAmount(ClipAmount value);

    // Records an opened library: current path, and first of at most five recent paths.
    Q_INVOKABLE void noteLibraryOpened(const QUrl &folder);
    // Paths are compared as exact text, so pass the entry just as recentLibraryPaths lists it. A
    // path that is not listed removes nothing from the list.
    Q_INVOKABLE void forgetRecentLibrary(const QString &path);

    // The clip finder's provider and model, resolved against the enabled and ready providers.
    struct ClipFinderChoice {
        // Usable at the moment the choice was resolved; a later change of keys or enabled
        // providers is not reflected in a copy that was kept.
        LLMProviderID provider;
        // Comes from the saved choice, from the active provider's own setting or from the first
        // model of the first usable provider.
        QString model;
        friend bool operator==(const ClipFinderChoice &, const ClipFinderChoice &) = default;
    };
    // Resolves anew on each call and stores nothing. A fallback therefore leaves the saved choice
    // in place, and that choice counts again as soon as its provider is usable.
    std::optional<ClipFinderChoice> clipFinderChoice() const;
    // An absent choice stores two empty strings, after which clipFinderChoice() uses its
    // fallbacks.
    void setClipFinderChoice(const std::optional<ClipFinderChoice> &choice);

    // Every keyring item the settings read when they load.
    static QStringList secretItemNames();
    // The interface language kept in "AppleLanguages": absent or unreadable is `System`; the
    // first code selects a language by exact match or as a prefix followed by "-".
    static AppLanguage readAppLanguage(const UserDefaults &defaults);
    // Static and given the store, so it works without an AppSettings object. It writes the store
    // alone: the member, the signal and launchLanguage of an existing object are not touched.
    static void persistAppLanguage(UserDefaults &defaults, AppLanguage language);
    // The stored prompt, else one built from the extra prompt of older versions.
    static QString readTranslationPrompt(const UserDefaults &defaults);

    // Every persisted property as it is read, keyed by its user-defaults key.
    QJsonObject persistedValues() const;
    // Assigns one persisted property from its JSON form; throws AppError for an unknown key
    // or a value of the wrong kind.
    void assignPersistedValue(const QString &key, const QJsonValue &value);

signals:
    // The change signals carry no value; a listener calls the getter again. write() recognises a
    // setting by the address of its signal, so a new setting needs a signal of its own and cannot
    // share one.
    void libraryPathChanged();
    // Comes after libraryPathChanged when a library is opened, but before it when the current
    // library is forgotten. A listener to one of them should not count on the other value being up
    // to date.
    void recentLibraryPathsChanged();
    void hasCompletedOnboardingChanged();
    void sharesUsageDataChanged();
    // launchLanguage has no signal because it stays the same for the life of the object.
    void appLanguageChanged();
    void downloadQualityChanged();
    void downloadPlaybackChanged();
    void downloadSubtitlePlanChanged();
    void downloadPlatformSubtitlesChanged();
    void cookieBrowserChanged();
    // Concerns the proxy text alone. New credentials in the keyring change what
    // proxyForConnections() returns while m_proxy stays the same, so code that caches the full
    // proxy must watch ProxyCredentials too.
    void proxyChanged();
    void customYtDlpPathChanged();
    void customFFmpegPathChanged();
    void whisperModelIDChanged();
    void whisperLanguageChanged();
    void whisperThreadsChanged();
    void smartLineBreaksChanged();
    void huggingFaceEndpointChanged();
    void targetLanguageCodeChanged();
    void translationPromptChanged();
    void translationUsesFullContextChanged();
    void primarySubtitleLanguageChanged();
    void secondarySubtitleLanguageChanged();
    void subtitleSizeChanged();
    void showsSpeakerNamesChanged();
    void cinemaAutoFullScreenChanged();
    void playbackSpeedChanged();
    void exportEncoderChanged();
    void importModeChanged();
    void studioSubtitleDeliveryChanged();
    void studioExportQualityChanged();
    void studioExportsFCPXMLChanged();
    void studioWatermarkChanged();
    // setClipFinderChoice() sets the provider before the model, so a listener called directly from
    // this signal can see the new provider with the previous model.
    void clipFinderProviderChanged();
    void clipFinderModelChanged();
    void clipFinderAmountChanged();

private:
    // One row per persisted setting but the translation providers' (AppSettingsTable.cpp).
    static const QList<SettingDescriptor<AppSettings>> &settingTable();
    // Must run first in load(): the launch language and the proxy's move to the keyring both read
    // members that it fills.
    void loadTable();
    // Stores, notifies on a change and writes the setting whose signal is `changed`.
    template <class T>
    void write(void (AppSettings::*changed)(), const T &value);

    // Called by the constructor, before its own libraryPathChanged handler is connected. The proxy
    // step comes last because it needs both the proxy text and the loaded credentials.
    void load();

    // Held by reference and not owned, so the store must outlive this object.
    UserDefaults &m_defaults;
    // Stays declared above m_providers: members are initialised in the order of declaration, and
    // the constructor passes this reference on to the providers. A null argument is replaced by
    // UsageEvents::none(), so there is no null to test for.
    UsageEvents &m_usage;
    TranslationProviderSettings *m_providers; // a child
    ProxyCredentials *m_proxyCredentials;     // a child

    // The path part of the library's folder URL. Empty means no current library, which is also the
    // state after the current one has been forgotten.
    QString m_libraryPath;
    QStringList m_recentLibraryPaths;
    // The initialisers here and below give each plain value a defined state until loadTable() has
    // run.
    bool m_hasCompletedOnboarding = false;
    bool m_sharesUsageData = true;
    AppLanguage m_appLanguage = AppLanguage::System;
    // Set in load() from m_appLanguage; there is no setter, in keeping with the CONSTANT property.
    AppLanguage m_launchLanguage = AppLanguage::System;
    DownloadQuality m_downloadQuality = DownloadQuality::Compatible1080;
    DownloadPlayback m_downloadPlayback = DownloadPlayback::Save;
    DownloadSubtitlePlan m_downloadSubtitlePlan = DownloadSubtitlePlan::None;
    bool m_downloadPlatformSubtitles = true;
    CookieBrowser m_cookieBrowser = CookieBrowser::None;
    // Usually the address without user and password, which m_proxyCredentials keeps.
    QString m_proxy;
    QString m_customYtDlpPath;
    QString m_customFFmpegPath;
    QString m_whisperModelID;
    QString m_whisperLanguage;
    qint64 m_whisperThreads = 1;
    bool m_smartLineBreaks = false;
    QString m_huggingFaceEndpoint;
    QString m_targetLanguageCode;
    QString m_translationPrompt;
    bool m_translationUsesFullContext = true;
    QString m_primarySubtitleLanguage;
    QString m_secondarySubtitleLanguage;
    SubtitleSize m_subtitleSize = SubtitleSize::Medium;
    bool m_showsSpeakerNames = true;
    bool m_cinemaAutoFullScreen = false;
    float m_playbackSpeed = 1.0f;
    VideoEncoder m_exportEncoder = VideoEncoder::VideoToolbox;
    VideoImportMode m_importMode = VideoImportMode::Copy;
    SubtitleDelivery m_studioSubtitleDelivery = SubtitleDelivery::BurnIn;
    ExportQuality m_studioExportQuality = ExportQuality::P1080;
    bool m_studioExportsFCPXML = false;
    bool m_studioWatermark = true;
    // Written with rawValue() and read back with parseRaw(), which gives nothing for empty or
    // unknown text, so such a value leads to the fallbacks.
    QString m_clipFinderProvider;
    QString m_clipFinderModel;
    ClipAmount m_clipFinderAmount = ClipAmount::Some;
};

} // namespace pelko
