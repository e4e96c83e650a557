// A settings file written by an earlier run, every key set away from its default: what loads
// and what is written back must be exactly what the file holds.
#include "SettingsFixture.h"

#include <QJsonArray>
#include <QMetaMethod>

#include <vector>

using namespace pelko;
using namespace pelko::test;

namespace {

// Inside this JSON text, translationProviderOptions is itself JSON kept as a string, with its
// quotes escaped. The tests compare the file's strings as text, so the inner part is written
// compactly and with sorted keys, the form QJsonDocument gives when it serialises an object.
// Respacing or reordering it could fail the write-back test although the meaning stays the same.
const char *const everyKeySet = R"({
    "currentLibraryPath": "/home/u/影片库",
    "recentLibraryPaths": ["/home/u/影片库", "/media/old"],
    "hasCompletedOnboarding": true,
    "sharesUsageData": false,
    "AppleLanguages": ["ja"],
    "downloadQuality": "audioOnly",
    "downloadPlayback": "online",
    "downloadSubtitlePlan": "translated",
    "downloadPlatformSubtitles": false,
    "cookieBrowser": "firefox",
    "proxy": "socks5://127.0.0.1:1080",
    "customYtDlpPath": "/opt/yt-dlp",
    "customFFmpegPath": "/opt/ffmpeg",
    "whisperModelID": "small",
    "whisperLanguage": "en",
    "whisperThreads": 6,
    "smartLineBreaks": true,
    "huggingFaceEndpoint": "https://hf-mirror.com",
    "translationProvider": "deepseek",
    "enabledProviders": ["deepseek", "ollama"],
    "translationProviderOptions": "{\"deepseek\":{\"maxConcurrency\":5,\"model\":\"deepseek-chat\",\"reasoning\":\"high\"},\"ollama\":{\"baseURL\":\"http://127.0.0.1:11434/v1\"}}",
    "targetLanguageCode": "ja",
    "translationPrompt": "请保留人名原文。",
    "translationUsesFullContext": false,
    "primarySubtitleLanguage": "original",
    "secondarySubtitleLanguage": "none",
    "subtitleSize": "large",
    "showsSpeakerNames": false,
    "cinemaAutoFullScreen": true,
    "playbackSpeed": 1.25,
    "exportEncoder": "x264",
    "importMode": "link",
    "studioSubtitleDelivery": "sidecar",
    "studioExportQuality": "p720",
    "studioExportsFCPXML": true,
    "studioWatermark": false,
    "clipFinderProvider": "deepseek",
    "clipFinderModel": "deepseek-reasoner",
    "clipFinderAmount": "many"
})";

} // namespace

// Compares the loaded settings with the file twice: once through persistedValues() as a whole,
// then through a few typed getters, which shows that the raw values also reach the objects that
// use them.
TEST_F(SettingsTest, AnExistingFileLoadsAsItIsStored)
{
    seed(everyKeySet);
    const QJsonObject file = stored();
    const auto settings = load();
    // The file holds the provider options as a string while persistedValues() gives them as an
    // object, so that one entry is parsed before the comparison. Every other key must match as it
    // stands.
    QJsonObject expected = file;
    expected["translationProviderOptions"] =
        QJsonDocument::fromJson(file["translationProviderOptions"].toString().toUtf8()).object();
    EXPECT_EQ(settings->persistedValues(), expected);
    EXPECT_EQ(settings->appLanguage(), AppLanguage::Japanese);
    EXPECT_EQ(settings->launchLanguage(), AppLanguage::Japanese);
    // The 5 comes from maxConcurrency under deepseek in the nested options, so this fails if the
    // inner JSON was kept but never handed to the providers.
    EXPECT_EQ(settings->providers()->maxConcurrencyForProvider(LLMProviderID::DeepSeek), 5);
    EXPECT_EQ(settings->providers()->baseURLForProvider(LLMProviderID::Ollama), "http://127.0.0.1:11434/v1");
    EXPECT_EQ(settings->providers()->activeTranslationProvider(), LLMProviderID::DeepSeek);
    EXPECT_EQ(stored(), file); // loading writes nothing
}

// Covers the opposite direction to loading: each value goes back in through its key, and neither
// the file nor the values in memory may differ afterwards.
TEST_F(SettingsTest, AssigningEveryLoadedValueBackWritesTheSameFile)
{
    seed(everyKeySet);
    const QJsonObject file = stored();
    const auto settings = load();
    const QJsonObject values = settings->persistedValues();
    // The loop walks a copy taken beforehand, so assignments cannot disturb the iterators. The
    // provider options go in as an object here, yet the file must still hold them as a string.
    for (auto it = values.begin(); it != values.end(); ++it)
        settings->assignPersistedValue(it.key(), it.value());
    EXPECT_EQ(stored(), file);
    EXPECT_EQ(settings->persistedValues(), values);
}

namespace {

// Every change signal of the settings and of the objects they hand out, by signature.
std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> spyOnEverySignal(QObject &settings)
{
    // Each spy sits behind a unique_ptr because a QSignalSpy is a QObject and can be neither
    // copied nor moved when the vector grows.
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> spies;
    QList<QObject *> objects{&settings};
    // findChildren() searches recursively but leaves out the object it is called on, which is why
    // the settings object is put in the list first.
    objects += settings.findChildren<QObject *>();
    for (QObject *object : objects) {
        const QMetaObject *meta = object->metaObject();
        // Starting at methodOffset() skips inherited methods, so QObject's own destroyed and
        // objectNameChanged signals are not watched.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // The "2" is the prefix that Qt's SIGNAL() macro puts before a signature. The string
            // form of QSignalSpy expects it and would not connect without it.
            if (method.methodType() == QMetaMethod::Signal)
                spies.emplace_back(method.methodSignature(),
                              std::make_unique<QSignalSpy>(object, QByteArray("2") + method.methodSignature()));
        }
    }
    return spies;
}

} // namespace

TEST_F(SettingsTest, EachKeyAssignedByNameNotifiesOneSignalOfItsOwn)
{
    // The full file is loaded only to collect values that differ from the defaults. The second
    // seed starts from an empty object, so each assignment below is a real change and has
    // something to announce.
    seed(everyKeySet);
    const QJsonObject changed = load()->persistedValues();
    seed("{}");
    const auto settings = load();
    QSet<QByteArray> owners;
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        // New spies for each key start at zero, so signals from earlier assignments are not
        // counted again.
        const auto spies = spyOnEverySignal(*settings);
        settings->assignPersistedValue(it.key(), it.value());
        QList<QByteArray> fired;
        for (const auto &[signature, spy] : spies) {
            if (spy->count() > 0)
                fired << signature + "×" + QByteArray::number(spy->count());
        }
        // This must stop the test, since first() below needs a non-empty list. The message names
        // the key and what fired.
        ASSERT_EQ(fired.size(), 1) << it.key().toStdString() << ": " << fired.join(", ").toStdString();
        EXPECT_TRUE(fired.first().endsWith("×1")) << it.key().toStdString();
        owners.insert(fired.first());
    }
    // The set drops duplicates: if two keys announced themselves through the same signal, it would
    // hold fewer entries than there are keys.
    EXPECT_EQ(owners.size(), changed.size());
}
