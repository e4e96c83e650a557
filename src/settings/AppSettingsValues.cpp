// Every persisted setting in its JSON form, for the developer helper and for assigning a
// setting by its key.
#include "settings/AppSettings.h"

#include "common/AppError.h"
#include "settings/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <functional>

namespace pelko {
namespace {

// Ends a setter whose JSON value has the wrong type. Since it never returns, the helpers below can
// read the value right after their check, with no else branch.
[[noreturn]] void wrongKind(const QString &key, const char *kind)
{
    // Both placeholders are filled by one arg() call, so a key that itself contains "%2" is not
    // expanded a second time.
    throw AppError(QCoreApplication::translate("Settings", "设置“%1”需要%2。").arg(key, QString::fromUtf8(kind)), "invalid_setting");
}

// Takes JSON strings only. A number or null is refused here, because toString() alone would
// quietly turn it into an empty text.
QString text(const QString &key, const QJsonValue &value)
{
    if (!value.isString())
        wrongKind(key, "文字");
    return value.toString();
}

// Strict as well: 0, 1 and "true" are refused, where toBool() would read each of them as false.
bool flag(const QString &key, const QJsonValue &value)
{
    if (!value.isBool())
        wrongKind(key, "true 或 false");
    return value.toBool();
}

// isDouble() holds for each JSON number, whole or not, so 2 and 2.5 both pass; a number written as
// a string does not.
double number(const QString &key, const QJsonValue &value)
{
    if (!value.isDouble())
        wrongKind(key, "数字");
    return value.toDouble();
}

// Accepts 3 and 3.0 but not 3.5. The bound of 9.0e15 lies just under 2^53 (9007199254740992), up
// to which a double holds whole numbers exactly, so the cast neither rounds nor overflows. NaN
// fails the first test because it differs from itself, infinity the second.
qint64 integer(const QString &key, const QJsonValue &value)
{
    const double n = number(key, value);
    if (std::trunc(n) != n || std::fabs(n) > 9.0e15)
        wrongKind(key, "整数");
    return qint64(n);
}

// Turns a stored text into an enum value through `parse`, from which E is deduced. A value that is
// not a string fails in text() first; a string the parser does not know gets its own message,
// under the same error code.
template <class E>
E choice(const QString &key, const QJsonValue &value, std::optional<E> (*parse)(const QString &))
{
    const std::optional<E> parsed = parse(text(key, value));
    if (!parsed)
        throw AppError(QCoreApplication::translate("Settings", "“%1”不是设置“%2”可用的值。").arg(value.toString(), key), "invalid_setting");
    return *parsed;
}

} // namespace

// The keys here and in the setter table of assignPersistedValue() are the same set, and each value
// has the form its setter reads back. A new setting therefore needs an entry in both.
QJsonObject AppSettings::persistedValues() const
{
    QJsonArray enabled;
    QStringList ids;
    for (LLMProviderID provider : m_enabledProviders)
        ids.append(rawValue(provider));
    // Sorted by text, so the output follows the ids and not the iteration order of the provider
    // set.
    ids.sort();
    QJsonObject options;
    // An option that is not set is left out rather than written as null: the reader tests
    // contains(), and a null member would be refused as the wrong type. A provider with no option
    // set still appears, with an empty object.
    for (const auto &[provider, o] : m_providerOptions) {
        QJsonObject member;
        if (o.baseURL)
            member.insert("baseURL", *o.baseURL);
        if (o.model)
            member.insert("model", *o.model);
        if (o.reasoning)
            member.insert("reasoning", rawValue(*o.reasoning));
        if (o.maxConcurrency)
            member.insert("maxConcurrency", double(*o.maxConcurrency));
        options.insert(rawValue(provider), member);
    }
    // Following the system is written as an empty list, an explicit choice as a list of one code;
    // the setter for this key tells the two apart by that emptiness.
    const QJsonArray languages = m_appLanguage == AppLanguage::System
        ? QJsonArray()
        : QJsonArray{rawValue(m_appLanguage)};

    // The playback speed takes a detour through text: QString::number() keeps six significant
    // digits, so a float of 1.1, which widens to about 1.10000002, is written as 1.1.
    return {
        {"currentLibraryPath", m_libraryPath},
        {"recentLibraryPaths", QJsonArray::fromStringList(m_recentLibraryPaths)},
        {"hasCompletedOnboarding", m_hasCompletedOnboarding},
        {"sharesUsageData", m_sharesUsageData},
        {"AppleLanguages", languages},
        {"downloadQuality", rawValue(m_downloadQuality)},
        {"downloadPlayback", rawValue(m_downloadPlayback)},
        {"downloadSubtitlePlan", rawValue(m_downloadSubtitlePlan)},
        {"downloadPlatformSubtitles", m_downloadPlatformSubtitles},
        {"cookieBrowser", rawValue(m_cookieBrowser)},
        {"proxy", m_proxy},
        {"customYtDlpPath", m_customYtDlpPath},
        {"customFFmpegPath", m_customFFmpegPath},
        {"whisperModelID", m_whisperModelID},
        {"whisperLanguage", m_whisperLanguage},
        {"whisperThreads", double(m_whisperThreads)},
        {"smartLineBreaks", m_smartLineBreaks},
        {"huggingFaceEndpoint", m_huggingFaceEndpoint},
        {"translationProvider", rawValue(m_translationProvider)},
        {"enabledProviders", QJsonArray::fromStringList(ids)},
        {"translationProviderOptions", options},
        {"targetLanguageCode", m_targetLanguageCode},
        {"translationPrompt", m_translationPrompt},
        {"translationUsesFullContext", m_translationUsesFullContext},
        {"primarySubtitleLanguage", m_primarySubtitleLanguage},
        {"secondarySubtitleLanguage", m_secondarySubtitleLanguage},
        {"subtitleSize", rawValue(m_subtitleSize)},
        {"showsSpeakerNames", m_showsSpeakerNames},
        {"cinemaAutoFullScreen", m_cinemaAutoFullScreen},
        {"playbackSpeed", QString::number(m_playbackSpeed).toDouble()},
        {"exportEncoder", rawValue(m_exportEncoder)},
        {"importMode", rawValue(m_importMode)},
        {"studioSubtitleDelivery", rawValue(m_studioSubtitleDelivery)},
        {"studioExportQuality", rawValue(m_studioExportQuality)},
        {"studioExportsFCPXML", m_studioExportsFCPXML},
        {"studioWatermark", m_studioWatermark},
        {"clipFinderProvider", m_clipFinderProvider},
        {"clipFinderModel", m_clipFinderModel},
        {"clipFinderAmount", rawValue(m_clipFinderAmount)},
    };
}

// Finds the setter for `key` and runs it on `v`. Each setter converts the whole value before it
// calls the member function, so a value of the wrong kind throws while the setting still has its
// old content.
void AppSettings::assignPersistedValue(const QString &key, const QJsonValue &v)
{
    using Setter = std::function<void(const QJsonValue &)>;
    const QString &k = key;
    // Built anew on each call because the lambdas capture `this` and the local `k` by reference.
    // Making the table static would leave them pointing at the key of an earlier call.
    const std::map<QString, Setter> setters = {
        {"currentLibraryPath", [&](auto &j) { setLibraryPath(text(k, j)); }},
        {"recentLibraryPaths", [&](auto &j) {
             // One element that is not a string refuses the whole list; nothing is stored in part.
             if (!j.isArray())
                 wrongKind(k, "文字数组");
             QStringList list;
             for (const QJsonValue &e : j.toArray())
                 list.append(text(k, e));
             setRecentLibraryPaths(list);
         }},
        {"hasCompletedOnboarding", [&](auto &j) { setHasCompletedOnboarding(flag(k, j)); }},
        {"sharesUsageData", [&](auto &j) { setSharesUsageData(flag(k, j)); }},
        {"AppleLanguages", [&](auto &j) {
             // Must come before first() below, which needs an array with at least one element.
             if (j.isArray() && j.toArray().isEmpty()) {
                 setAppLanguage(AppLanguage::System);
                 return;
             }
             // A bare string works as well as a list. Of several codes only the first counts, and
             // the rest are not even checked.
             const QJsonValue code = j.isArray() ? j.toArray().first() : j;
             setAppLanguage(choice(k, code, parseRaw<AppLanguage>));
         }},
        {"downloadQuality", [&](auto &j) { setDownloadQuality(choice(k, j, parseRaw<DownloadQuality>)); }},
        {"downloadPlayback", [&](auto &j) { setDownloadPlayback(choice(k, j, parseRaw<DownloadPlayback>)); }},
        {"downloadSubtitlePlan", [&](auto &j) { setDownloadSubtitlePlan(choice(k, j, parseRaw<DownloadSubtitlePlan>)); }},
        {"downloadPlatformSubtitles", [&](auto &j) { setDownloadPlatformSubtitles(flag(k, j)); }},
        {"cookieBrowser", [&](auto &j) { setCookieBrowser(choice(k, j, parseRaw<CookieBrowser>)); }},
        {"proxy", [&](auto &j) { setProxy(text(k, j)); }},
        {"customYtDlpPath", [&](auto &j) { setCustomYtDlpPath(text(k, j)); }},
        {"customFFmpegPath", [&](auto &j) { setCustomFFmpegPath(text(k, j)); }},
        {"whisperModelID", [&](auto &j) { storeWhisperModelID(text(k, j)); }},
        {"whisperLanguage", [&](auto &j) { setWhisperLanguage(text(k, j)); }},
        {"whisperThreads", [&](auto &j) { setWhisperThreads(integer(k, j)); }},
        {"smartLineBreaks", [&](auto &j) { setSmartLineBreaks(flag(k, j)); }},
        {"huggingFaceEndpoint", [&](auto &j) { setHuggingFaceEndpoint(text(k, j)); }},
        {"translationProvider", [&](auto &j) { storeTranslationProvider(choice(k, j, parseRaw<LLMProviderID>)); }},
        {"enabledProviders", [&](auto &j) {
             if (!j.isArray())
                 wrongKind(k, "文字数组");
             ProviderSet set;
             // A repeated id collapses in the set, while an unknown one throws before
             // setEnabledProviders() is reached.
             for (const QJsonValue &e : j.toArray())
                 set.insert(choice(k, e, parseRaw<LLMProviderID>));
             setEnabledProviders(set);
         }},
        {"translationProviderOptions", [&](auto &j) {
             if (!j.isObject())
                 wrongKind(k, "JSON 对象");
             OptionsMap map;
             const QJsonObject object = j.toObject();
             for (auto it = object.begin(); it != object.end(); ++it) {
                 // The member name is wrapped as a JSON value so that it passes the same check as
                 // any other choice: an unknown provider id is an error, not a skipped entry.
                 const LLMProviderID id = choice(k, QJsonValue(it.key()), parseRaw<LLMProviderID>);
                 const QJsonObject m = it.value().toObject();
                 ProviderOptions o;
                 // An absent member leaves its optional empty, which is distinct from an empty
                 // text. A present one of the wrong kind throws, and the message names the whole
                 // setting, not the member.
                 if (m.contains("baseURL"))
                     o.baseURL = text(k, m.value("baseURL"));
                 if (m.contains("model"))
                     o.model = text(k, m.value("model"));
                 if (m.contains("reasoning"))
                     o.reasoning = choice(k, m.value("reasoning"), parseRaw<ReasoningLevel>);
                 if (m.contains("maxConcurrency"))
                     o.maxConcurrency = integer(k, m.value("maxConcurrency"));
                 map[id] = o;
             }
             // Handed over in one call after the last provider has been read, so an error in a
             // late entry does not leave the earlier ones applied.
             setProviderOptions(map);
         }},
        {"targetLanguageCode", [&](auto &j) { setTargetLanguageCode(text(k, j)); }},
        {"translationPrompt", [&](auto &j) { setTranslationPrompt(text(k, j)); }},
        {"translationUsesFullContext", [&](auto &j) { setTranslationUsesFullContext(flag(k, j)); }},
        {"primarySubtitleLanguage", [&](auto &j) { setPrimarySubtitleLanguage(text(k, j)); }},
        {"secondarySubtitleLanguage", [&](auto &j) { setSecondarySubtitleLanguage(text(k, j)); }},
        {"subtitleSize", [&](auto &j) { setSubtitleSize(choice(k, j, parseRaw<SubtitleSize>)); }},
        {"showsSpeakerNames", [&](auto &j) { setShowsSpeakerNames(flag(k, j)); }},
        {"cinemaAutoFullScreen", [&](auto &j) { setCinemaAutoFullScreen(flag(k, j)); }},
        {"playbackSpeed", [&](auto &j) { setPlaybackSpeed(float(number(k, j))); }},
        {"exportEncoder", [&](auto &j) { setExportEncoder(choice(k, j, parseRaw<VideoEncoder>)); }},
        {"importMode", [&](auto &j) { setImportMode(choice(k, j, parseRaw<VideoImportMode>)); }},
        {"studioSubtitleDelivery", [&](auto &j) { setStudioSubtitleDelivery(choice(k, j, parseRaw<SubtitleDelivery>)); }},
        {"studioExportQuality", [&](auto &j) { setStudioExportQuality(choice(k, j, parseRaw<ExportQuality>)); }},
        {"studioExportsFCPXML", [&](auto &j) { setStudioExportsFCPXML(flag(k, j)); }},
        {"studioWatermark", [&](auto &j) { setStudioWatermark(flag(k, j)); }},
        {"clipFinderProvider", [&](auto &j) { setClipFinderProvider(text(k, j)); }},
        {"clipFinderModel", [&](auto &j) { setClipFinderModel(text(k, j)); }},
        {"clipFinderAmount", [&](auto &j) { setClipFinderAmount(choice(k, j, parseRaw<ClipAmount>)); }},
    };
    // An unknown key throws the same "invalid_setting" code as a bad value, so callers can tell
    // the two apart only by the message.
    const auto it = setters.find(key);
    if (it == setters.end())
        throw AppError(QCoreApplication::translate("Settings", "没有名为“%1”的设置。").arg(key), "invalid_setting");
    it->second(v);
}

} // namespace pelko
