/*
 * Decides whether a pop-up is blocked, using block and exception rules kept as JSON. The JSON is
 * decoded into two rule lists, which are joined into one rule set. A built form of that set is
 * stored beside the JSON: reading tries it first and otherwise rebuilds it from the JSON, while
 * writing stores the JSON before the built form. A filter without a rule set blocks nothing.
 */
#include "blocker/PopupFilter.h"

#include "blocker/StoredRuleFile.h"
#include "blocker/RegistrableDomain.h"
#include "blocker/RuleJson.h"
#include "blocker/RuleSet.h"
#include "blocker/RuleSetFile.h"
#include "common/AtomicWrite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace pelko {

Q_LOGGING_CATEGORY(lcPopupFilter, "pelko.blocker.popups")

namespace {

using FilterListConverter::Rule;

// Decodes all the rules or none. A missing member arrives as an undefined value and fails the
// array test, so saved data needs both "blocks" and "allows", even when one is empty.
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

// Exceptions only lift blocks, so without blocks there is nothing to build and the filter stays
// without rules. The actions are set anew below, whatever the incoming rules carried.
PopupFilter PopupFilter::build(const QList<Rule> &blocks, const QList<Rule> &allows)
{
    if (blocks.isEmpty())
        return PopupFilter();
    // A block stands unless a later exception of the same list applies: every exception comes
    // after every block.
    QList<Rule> rules;
    rules.reserve(blocks.size() + allows.size());
    // A pop-up is a window of any kind: the rules' resource types do not narrow it.
    for (Rule rule : blocks) {
        rule.trigger.resourceType.reset();
        rule.action = {QStringLiteral("block"), std::nullopt};
        rules << std::move(rule);
    }
    for (Rule rule : allows) {
        rule.trigger.resourceType.reset();
        rule.action = {QStringLiteral("ignore-previous-rules"), std::nullopt};
        rules << std::move(rule);
    }
    return PopupFilter(RuleSet::build(rules, RuleSet::InvalidRules::SkipRule));
}

// Nothing means that the JSON did not decode; valid JSON without blocks gives a filter that blocks
// nothing. readPopupFilter passes this difference on, writePopupFilter does not.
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

// A missing opener is passed on as an empty URL, so the request is still checked against the
// rules.
bool PopupFilter::decide(const QUrl &url, const std::optional<QUrl> &opener) const
{
    if (!m_rules)
        return false;
    return m_rules->blocks(RuleRequest::make(url, opener.value_or(QUrl()), ResourceType::Popup));
}

// Swaps the ending or adds one: "popups.json" and "popups" both give "popups.rules".
QString builtPopupFilterPath(const QString &path)
{
    return (path.endsWith(QLatin1String(".json")) ? path.chopped(5) : path) + QStringLiteral(".rules");
}

namespace {

// A failure here is only logged, because the built form can be made again from the JSON at the
// next read. A filter without rules stores nothing.
void storeBuilt(const QString &path, const PopupFilter &filter, const QByteArray &json)
{
    if (!filter.rules())
        return;
    try {
        StoredRuleFile::clearUnlessRegular(builtPopupFilterPath(path));
        writeFileAtomically(builtPopupFilterPath(path), RuleSetFile::encode(*filter.rules(), json));
    } catch (const std::exception &error) {
        qCWarning(lcPopupFilter) << "built pop-up rules not stored:" << error.what();
    }
}

} // namespace

std::optional<PopupFilter> readPopupFilter(const QString &path)
{
    const StoredRuleFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    const QByteArray json = file.unownedBytes();
    auto built = std::make_shared<const StoredRuleFile>(builtPopupFilterPath(path));
    if (built->isOpen()) {
        // Taken before the call below, which moves `built`: arguments have no fixed order of
        // evaluation, and a moved-from shared pointer is null.
        const QByteArrayView bytes = built->bytes();
        if (std::shared_ptr<const RuleSet> rules = RuleSetFile::decode(bytes, json, std::move(built)))
            return PopupFilter(std::move(rules));
    }
    // Reached when the built form is missing or is not accepted for this JSON; the rebuilt one is
    // stored for the next read.
    std::optional<PopupFilter> filter = PopupFilter::fromData(json);
    if (filter)
        storeBuilt(path, *filter, json);
    return filter;
}

// Returns a usable filter in every outcome: JSON that does not decode gives one that blocks
// nothing, though its bytes are still written.
PopupFilter writePopupFilter(const QString &path, const QByteArray &json)
{
    const PopupFilter filter = PopupFilter::fromData(json).value_or(PopupFilter());
    try {
        StoredRuleFile::clearUnlessRegular(path);
        writeFileAtomically(path, json);
    } catch (const std::exception &error) {
        qCWarning(lcPopupFilter) << "pop-up rules not written:" << error.what();
        // Leaves before the built form is stored, so that file is not renewed for JSON that never
        // reached the disk.
        return filter;
    }
    storeBuilt(path, filter, json);
    return filter;
}

} // namespace pelko
