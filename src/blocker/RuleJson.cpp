/*
 * Writes content rules as JSON by hand and reads them back strictly. Writing appends to one byte
 * array that is handed down from arrays to rules to strings, with the escaping left to RecordJson.
 * Reading goes through Qt's JSON types and refuses a rule when a known field has the wrong type,
 * and the whole array with it. An optional field that is absent and one that is an empty list stay
 * distinct in both directions, since matching treats them differently.
 */
#include "blocker/RuleJson.h"

#include "common/RecordJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelko::RuleJson {
namespace {

void appendStrings(QByteArray &out, const QStringList &texts)
{
    out += '[';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i)
            out += ',';
        appendString(out, texts[i]);
    }
    out += ']';
}

// Writes the comma, the key and the colon; the caller appends the value next. The key goes out
// unescaped, so it must be plain text without quotes or backslashes. `first` belongs to one object
// and must start as true.
void appendMember(QByteArray &out, bool &first, const char *key)
{
    if (!first)
        out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
}

// An empty result has two meanings: the key is absent, or its value is malformed. Only the second
// clears `ok`, which is never set back to true, so one flag can serve several calls and be tested
// after the last.
std::optional<QStringList> optionalStrings(const QJsonObject &object, const QString &key, bool &ok)
{
    const QJsonValue value = object.value(key);
    // A JSON null is not undefined: "if-domain": null goes on to the array test and is refused.
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isArray()) {
        ok = false;
        return std::nullopt;
    }
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString()) {
            ok = false;
            return std::nullopt;
        }
        texts << item.toString();
    }
    return texts;
}

} // namespace

void appendString(QByteArray &out, const QString &text)
{
    RecordJson::writeString(out, text);
}

void appendRule(QByteArray &out, const Rule &rule)
{
    const Rule::Trigger &t = rule.trigger;
    out += "{\"trigger\":{";
    bool first = true;
    appendMember(out, first, "url-filter");
    appendString(out, t.urlFilter);
    if (t.isCaseSensitive) {
        appendMember(out, first, "url-filter-is-case-sensitive");
        out += *t.isCaseSensitive ? "true" : "false";
    }
    // The order of this table is the order of the keys in the output.
    const std::pair<const char *, const std::optional<QStringList> *> lists[] = {
        {"resource-type", &t.resourceType}, {"load-type", &t.loadType},
        {"if-domain", &t.ifDomain}, {"unless-domain", &t.unlessDomain}};
    for (const auto &[key, value] : lists) {
        // A present but empty list is written as []. Leaving it out would change the rule: an
        // empty "if-domain" matches no page, an absent one matches every page.
        if (*value) {
            appendMember(out, first, key);
            appendStrings(out, **value);
        }
    }
    out += "},\"action\":{\"type\":";
    appendString(out, rule.action.type);
    if (rule.action.selector) {
        out += ",\"selector\":";
        appendString(out, *rule.action.selector);
    }
    out += "}}";
}

void appendRules(QByteArray &out, const QList<Rule> &rules)
{
    out += '[';
    for (qsizetype i = 0; i < rules.size(); ++i) {
        if (i)
            out += ',';
        appendRule(out, rules[i]);
    }
    out += ']';
}

QByteArray encodeRule(const Rule &rule)
{
    QByteArray out;
    appendRule(out, rule);
    return out;
}

QByteArray encodeRules(const QList<Rule> &rules)
{
    QByteArray out;
    // A rough size per rule to save reallocations; longer rules still fit, as the array grows.
    out.reserve(rules.size() * 120);
    appendRules(out, rules);
    return out;
}

QByteArray encodePopupRules(const QList<Rule> &blocks, const QList<Rule> &allows)
{
    QByteArray out = "{\"blocks\":";
    appendRules(out, blocks);
    out += ",\"allows\":";
    appendRules(out, allows);
    out += '}';
    return out;
}

QByteArray encodeConverted(const FilterListConverter::Converted &converted)
{
    const std::pair<const char *, const QList<Rule> *> groups[] = {
        {"genericHiding", &converted.genericHiding}, {"liftGenericHiding", &converted.liftGenericHiding},
        {"siteHiding", &converted.siteHiding},       {"liftHiding", &converted.liftHiding},
        {"blocking", &converted.blocking},           {"allow", &converted.allow},
        {"allowPage", &converted.allowPage},         {"popupBlocks", &converted.popupBlocks},
        {"popupAllows", &converted.popupAllows}};
    QByteArray out = "{";
    // Shared by all groups, so the comma goes before each group except the first.
    bool first = true;
    for (const auto &[key, rules] : groups) {
        appendMember(out, first, key);
        appendRules(out, *rules);
    }
    out += '}';
    return out;
}

std::optional<Rule> decodeRule(const QJsonObject &object)
{
    const QJsonValue triggerValue = object.value(QLatin1String("trigger"));
    const QJsonValue actionValue = object.value(QLatin1String("action"));
    if (!triggerValue.isObject() || !actionValue.isObject())
        return std::nullopt;
    const QJsonObject trigger = triggerValue.toObject();
    const QJsonObject action = actionValue.toObject();
    const QJsonValue urlFilter = trigger.value(QLatin1String("url-filter"));
    const QJsonValue type = action.value(QLatin1String("type"));
    if (!urlFilter.isString() || !type.isString())
        return std::nullopt;
    Rule rule;
    // Gathers the outcome of the four list fields below; the rule is given out only if none of
    // them was malformed.
    bool ok = true;
    rule.trigger.urlFilter = urlFilter.toString();
    const QJsonValue caseSensitive = trigger.value(QLatin1String("url-filter-is-case-sensitive"));
    // Absent leaves the field unset rather than false, so encoding the rule again does not add the
    // key.
    if (caseSensitive.isBool())
        rule.trigger.isCaseSensitive = caseSensitive.toBool();
    else if (!caseSensitive.isUndefined())
        return std::nullopt;
    rule.trigger.resourceType = optionalStrings(trigger, QStringLiteral("resource-type"), ok);
    rule.trigger.loadType = optionalStrings(trigger, QStringLiteral("load-type"), ok);
    rule.trigger.ifDomain = optionalStrings(trigger, QStringLiteral("if-domain"), ok);
    rule.trigger.unlessDomain = optionalStrings(trigger, QStringLiteral("unless-domain"), ok);
    rule.action.type = type.toString();
    const QJsonValue selector = action.value(QLatin1String("selector"));
    if (selector.isString())
        rule.action.selector = selector.toString();
    else if (!selector.isUndefined())
        return std::nullopt;
    if (!ok)
        return std::nullopt;
    return rule;
}

std::optional<QList<Rule>> decodeRules(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // An empty array passes and gives an empty list, which callers can tell from the missing
    // result of a failed read.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Rule> rules;
    for (const QJsonValue &item : document.array()) {
        // Dropping just the bad element would shift the rules after it and could lose an exception
        // that lifts earlier rules, so the whole array is refused.
        std::optional<Rule> rule = item.isObject() ? decodeRule(item.toObject()) : std::nullopt;
        if (!rule)
            return std::nullopt;
        rules << std::move(*rule);
    }
    return rules;
}

} // namespace pelko::RuleJson
