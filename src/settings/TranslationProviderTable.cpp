// The table of the providers' persisted settings: the chosen provider, the enabled set and the
// options document, each with its codec.
#include "settings/TranslationProviderSettings.h"

#include "settings/SettingDescriptor.h"
#include "settings/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace pelko {
namespace {

// The whole document decodes or nothing does: a member of the wrong type or an unknown
// reasoning text gives no options at all.
std::optional<TranslationProviderSettings::OptionsMap> decodeOptions(const QByteArray &data)
{
    // An empty object is a valid document and gives an empty map. Text that fails to parse, or
    // that parses to something else such as an array, gives no value, so callers can tell "no
    // overrides" from "unreadable".
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    TranslationProviderSettings::OptionsMap map;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it.value().isObject())
            return std::nullopt;
        const QJsonObject member = it.value().toObject();
        TranslationProviderSettings::ProviderOptions options;
        // Returns false only for a member of the wrong type. An absent or null member returns true
        // and leaves the field empty, so the preset's value stays in force for it.
        const auto text = [&](const char *name, std::optional<QString> &field) {
            const QJsonValue value = member.value(QLatin1String(name));
            if (value.isUndefined() || value.isNull())
                return true;
            if (!value.isString())
                return false;
            field = value.toString();
            return true;
        };
        if (!text("baseURL", options.baseURL) || !text("model", options.model))
            return std::nullopt;
        const QJsonValue reasoning = member.value("reasoning");
        if (!reasoning.isUndefined() && !reasoning.isNull()) {
            if (!reasoning.isString())
                return std::nullopt;
            // parseRaw gives no value for a text it does not know. The field must then not be left
            // empty, since that would silently pass for "use the preset".
            options.reasoning = parseRaw<ReasoningLevel>(reasoning.toString());
            if (!options.reasoning)
                return std::nullopt;
        }
        const QJsonValue concurrency = member.value("maxConcurrency");
        if (!concurrency.isUndefined() && !concurrency.isNull()) {
            // The NaN default makes a non-number fail the trunc comparison as well, because NaN
            // differs from itself. The limit lies just below 2^53, up to which a double holds
            // whole numbers exactly, so the cast loses nothing: 4 gives 4, while 2.5 or 1e16
            // rejects the document.
            const double number = concurrency.toDouble(qQNaN());
            if (!concurrency.isDouble() || std::trunc(number) != number || std::fabs(number) > 9.0e15)
                return std::nullopt;
            options.maxConcurrency = qint64(number);
        }
        // A provider name that is not known is passed over here, but only after its member was
        // checked: a wrong type inside it still rejects the whole document.
        if (const std::optional<LLMProviderID> id = parseRaw<LLMProviderID>(it.key()))
            map[*id] = options;
    }
    return map;
}

// Fields without an override are left out instead of being written as null, so a later change of a
// preset still reaches them. A provider in the map with no overrides at all is written as an empty
// object and comes back as an entry with empty fields.
QJsonObject encodeOptions(const TranslationProviderSettings::OptionsMap &map)
{
    QJsonObject root;
    for (const auto &[provider, options] : map) {
        QJsonObject member;
        if (options.baseURL)
            member.insert("baseURL", *options.baseURL);
        if (options.model)
            member.insert("model", *options.model);
        if (options.reasoning)
            member.insert("reasoning", rawValue(*options.reasoning));
        if (options.maxConcurrency)
            member.insert("maxConcurrency", double(*options.maxConcurrency));
        root.insert(rawValue(provider), member);
    }
    return root;
}

// The enabled set, kept as a sorted list of raw values; unknown values are passed over.
struct ProviderSetCodec {
    using Set = TranslationProviderSettings::ProviderSet;
    // An empty array is a stored choice of no providers and gives an empty set. An absent key or
    // another type gives no value.
    static std::optional<Set> read(const UserDefaults &d, const QString &key)
    {
        const QJsonValue stored = d.value(key);
        if (!stored.isArray())
            return std::nullopt;
        Set providers;
        for (const QJsonValue &element : stored.toArray()) {
            if (const auto id = parseRaw<LLMProviderID>(element.toString()))
                providers.insert(*id);
        }
        return providers;
    }
    static QJsonValue toJson(const Set &providers)
    {
        QStringList ids;
        for (LLMProviderID provider : providers)
            ids.append(rawValue(provider));
        // The set iterates in the order of the enum. Sorting by text makes the stored list depend
        // on the names alone, so reordering the enum does not change it.
        ids.sort();
        return QJsonArray::fromStringList(ids);
    }
    static void write(UserDefaults &d, const QString &key, const Set &providers) { d.setValue(key, toJson(providers)); }
    // Stricter than read: choice hands back an id and not an optional, so an unknown element
    // cannot be passed over. Repeated elements fall together in the set.
    static Set parse(const QString &key, const QJsonValue &value)
    {
        if (!value.isArray())
            settingjson::wrongKind(key, "文字数组");
        Set providers;
        for (const QJsonValue &element : value.toArray())
            providers.insert(settingjson::choice<LLMProviderID>(key, element));
        return providers;
    }
};

// The options, kept as the compact text of a JSON object keyed by provider.
struct OptionsCodec {
    using Map = TranslationProviderSettings::OptionsMap;
    static std::optional<Map> read(const UserDefaults &d, const QString &key)
    {
        // data hands back a text member as its bytes and an object member as compact JSON, so
        // options stored either way reach decodeOptions in the same form.
        const std::optional<QByteArray> data = d.data(key);
        return data ? decodeOptions(*data) : std::nullopt;
    }
    // Gives the object itself, while write stores the same object as a text. persistedValues and
    // the settings file therefore show this setting in different shapes, and parse expects the
    // object.
    static QJsonValue toJson(const Map &options) { return encodeOptions(options); }
    static void write(UserDefaults &d, const QString &key, const Map &options)
    {
        d.setData(key, QJsonDocument(encodeOptions(options)).toJson(QJsonDocument::Compact));
    }
    static Map parse(const QString &key, const QJsonValue &value)
    {
        using namespace settingjson;
        if (!value.isObject())
            wrongKind(key, "JSON 对象");
        Map map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const LLMProviderID id = choice<LLMProviderID>(key, QJsonValue(it.key()));
            const QJsonObject member = it.value().toObject();
            TranslationProviderSettings::ProviderOptions options;
            // Presence is tested with contains, so an explicit null counts as given and goes to
            // the converter. decodeOptions, in contrast, takes null as absent.
            if (member.contains("baseURL"))
                options.baseURL = text(key, member.value("baseURL"));
            if (member.contains("model"))
                options.model = text(key, member.value("model"));
            if (member.contains("reasoning"))
                options.reasoning = choice<ReasoningLevel>(key, member.value("reasoning"));
            if (member.contains("maxConcurrency"))
                options.maxConcurrency = integer(key, member.value("maxConcurrency"));
            map[id] = options;
        }
        return map;
    }
};

} // namespace

// The one list that links each stored key to its member, change signal and default. Rows are
// looked up by signal, so two rows must not share one. API keys and header lists have no row,
// which keeps them out of the user defaults and of persistedValues.
const QList<SettingDescriptor<TranslationProviderSettings>> &TranslationProviderSettings::settingTable()
{
    using S = TranslationProviderSettings;
    // The table is static and shared by all instances, so the hook captures nothing and is given
    // the settings object. It stands on the enabled set and the options because readiness depends
    // on them; the chosen provider has no part in it.
    const auto reportReady = [](S &settings) { settings.reportTranslationServiceReady(); };
    static const QList<SettingDescriptor<S>> table = {
        settingRow("translationProvider", &S::m_translationProvider, &S::translationProviderChanged, LLMProviderID::OpenAI),
        settingRow<S, ProviderSet, ProviderSetCodec>("enabledProviders", &S::m_enabledProviders, &S::enabledProvidersChanged,
                                                     ProviderSet(), reportReady),
        settingRow<S, OptionsMap, OptionsCodec>("translationProviderOptions", &S::m_providerOptions,
                                                &S::providerOptionsChanged, OptionsMap(), reportReady),
    };
    return table;
}

// The signal serves as the name of the setting: it selects the row, and T must be the type of that
// row's member. The body is in this file, so the setters that call it belong here too.
template <class T>
void TranslationProviderSettings::write(void (TranslationProviderSettings::*changed)(), const T &value)
{
    writeSetting(*this, m_defaults, settingFor(settingTable(), changed), value);
}

QJsonObject TranslationProviderSettings::persistedValues() const
{
    QJsonObject values;
    insertSettingValues(settingTable(), *this, values);
    return values;
}

// A new row in the table becomes assignable, and part of persistedValues, without a change to
// either method.
bool TranslationProviderSettings::assignPersistedValue(const QString &key, const QJsonValue &value)
{
    return assignSetting(settingTable(), *this, m_defaults, key, value);
}

// ---- Assignments ----

void TranslationProviderSettings::storeTranslationProvider(LLMProviderID provider)
{
    write(&TranslationProviderSettings::translationProviderChanged, provider);
}

void TranslationProviderSettings::setEnabledProviders(const ProviderSet &providers)
{
    write(&TranslationProviderSettings::enabledProvidersChanged, providers);
}

// Replaces the whole map. To change one provider, a caller starts from a copy of
// providerOptions(), or the other providers' overrides are lost.
void TranslationProviderSettings::setProviderOptions(const OptionsMap &options)
{
    write(&TranslationProviderSettings::providerOptionsChanged, options);
}

// Takes no value: save is given the settings object and works from its member, so
// m_providerOptions must be changed before the call. This goes past write.
void TranslationProviderSettings::persistProviderOptions()
{
    settingFor(settingTable(), &TranslationProviderSettings::providerOptionsChanged).save(*this, m_defaults);
}

// The same for m_enabledProviders, which must hold the new set before the call.
void TranslationProviderSettings::persistEnabledProviders()
{
    settingFor(settingTable(), &TranslationProviderSettings::enabledProvidersChanged).save(*this, m_defaults);
}

} // namespace pelko
