#pragma once

#include "blocker/ContentRule.h"
#include "blocker/FilterListConverter.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace pelko::RuleJson {

using FilterListConverter::Rule;

// The compact JSON of content rules with the keys in the fixed order the rule engine and the
// rule files share: "trigger" then "action"; in the trigger "url-filter",
// "url-filter-is-case-sensitive", "resource-type", "load-type", "if-domain", "unless-domain";
// in the action "type" then "selector". Absent fields are left out, never written as null.
// (QJsonDocument sorts keys, so the writer is our own.)
void appendRule(QByteArray &out, const Rule &rule);
void appendRules(QByteArray &out, const QList<Rule> &rules); // a JSON array
QByteArray encodeRule(const Rule &rule);
QByteArray encodeRules(const QList<Rule> &rules);

// The pop-up rule file: {"blocks":[…],"allows":[…]}, both always written.
QByteArray encodePopupRules(const QList<Rule> &blocks, const QList<Rule> &allows);

// Every group of a conversion: {"genericHiding":[…],"liftGenericHiding":[…],"siteHiding":[…],
// "liftHiding":[…],"blocking":[…],"allow":[…],"allowPage":[…],"popupBlocks":[…],"popupAllows":[…]}.
QByteArray encodeConverted(const FilterListConverter::Converted &converted);

// A JSON string literal with its quotes; non-ASCII characters are written as UTF-8.
void appendString(QByteArray &out, const QString &text);

// Reads one rule object: "trigger", "action", "url-filter" and "type" are required, other
// keys are optional, unknown keys are ignored. Nothing for an object of another form.
std::optional<Rule> decodeRule(const QJsonObject &object);
// A JSON array of rule objects; nothing when any element is not a rule.
std::optional<QList<Rule>> decodeRules(const QByteArray &json);

} // namespace pelko::RuleJson
