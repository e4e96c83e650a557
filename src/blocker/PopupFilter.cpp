#include "blocker/PopupFilter.h"

#include "blocker/RegistrableDomain.h"
#include "blocker/RuleJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <re2/re2.h>

namespace pelko {
namespace {

using FilterListConverter::Rule;

QList<PopupFilter::Matcher> matchersOf(const QList<Rule> &rules)
{
    QList<PopupFilter::Matcher> matchers;
    for (const Rule &rule : rules) {
        re2::RE2::Options options;
        options.set_case_sensitive(rule.trigger.isCaseSensitive.value_or(false));
        options.set_log_errors(false);
        auto pattern = std::make_shared<const re2::RE2>(rule.trigger.urlFilter.toStdString(), options);
        if (pattern->ok())
            matchers.append({std::move(pattern), rule.trigger});
    }
    return matchers;
}

QString lowerHost(const QUrl &url) { return url.host(QUrl::FullyEncoded).toLower(); }

bool onDomain(const QStringList &entries, const QString &host)
{
    for (const QString &entry : entries) {
        const QString name = entry.startsWith(QLatin1Char('*')) ? entry.mid(1) : entry;
        if (host == name || host.endsWith(QLatin1Char('.') + name))
            return true;
    }
    return false;
}

bool applies(const PopupFilter::Matcher &matcher, const std::string &text, const QString &openerHost, bool sameSite)
{
    const Rule::Trigger &trigger = matcher.trigger;
    if (trigger.ifDomain && !onDomain(*trigger.ifDomain, openerHost))
        return false;
    if (trigger.unlessDomain && onDomain(*trigger.unlessDomain, openerHost))
        return false;
    if (trigger.loadType && trigger.loadType->size() == 1) {
        if (trigger.loadType->first() == QLatin1String("third-party") && sameSite)
            return false;
        if (trigger.loadType->first() == QLatin1String("first-party") && !sameSite)
            return false;
    }
    return re2::RE2::PartialMatch(text, *matcher.pattern);
}

std::optional<QList<Rule>> rulesOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Rule> rules;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        std::optional<Rule> rule = RuleJson::decodeRule(element.toObject());
        if (!rule)
            return std::nullopt;
        rules << std::move(*rule);
    }
    return rules;
}

} // namespace

QByteArray PopupFilter::Saved::encode() const { return RuleJson::encodePopupRules(blocks, allows); }

std::optional<PopupFilter::Saved> PopupFilter::Saved::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    std::optional<QList<Rule>> blocks = rulesOf(object.value(QLatin1String("blocks")));
    std::optional<QList<Rule>> allows = rulesOf(object.value(QLatin1String("allows")));
    if (!blocks || !allows)
        return std::nullopt;
    return Saved{std::move(*blocks), std::move(*allows)};
}

PopupFilter PopupFilter::build(const QList<Rule> &blocks, const QList<Rule> &allows)
{
    PopupFilter filter;
    filter.m_blocks = matchersOf(blocks);
    filter.m_allows = matchersOf(allows);
    return filter;
}

std::optional<PopupFilter> PopupFilter::fromData(const QByteArray &json)
{
    const std::optional<Saved> saved = Saved::decode(json);
    if (!saved)
        return std::nullopt;
    return build(saved->blocks, saved->allows);
}

const PopupFilter &PopupFilter::empty()
{
    static const PopupFilter filter;
    return filter;
}

QString PopupFilter::baseDomain(const QString &host)
{
    const std::string lower = host.toLower().toStdString();
    return QString::fromStdString(std::string(RegistrableDomain::of(lower)));
}

bool PopupFilter::decide(const QUrl &url, const std::optional<QUrl> &opener) const
{
    if (m_blocks.isEmpty())
        return false;
    const std::string text = url.toEncoded().toStdString();
    const QString openerHost = opener ? lowerHost(*opener) : QString();
    const QString targetHost = lowerHost(url);
    const bool sameSite = baseDomain(targetHost) == baseDomain(openerHost);
    for (const Matcher &block : m_blocks) {
        if (!applies(block, text, openerHost, sameSite))
            continue;
        for (const Matcher &allow : m_allows) {
            if (applies(allow, text, openerHost, sameSite))
                return false;
        }
        return true;
    }
    return false;
}

std::optional<PopupFilter> readPopupFilter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return PopupFilter::fromData(file.readAll());
}

} // namespace pelko
