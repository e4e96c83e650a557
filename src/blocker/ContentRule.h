#pragma once

#include <QString>
#include <QStringList>
#include <QTypeInfo>

#include <optional>

namespace pelko::FilterListConverter {

// One content rule in the web view's rule-list format: when the trigger matches a request or a
// page, the action applies. The JSON form (RuleJson) writes the fields in declaration order.
struct Rule {
    struct Trigger {
        QString urlFilter;                    // a regular expression; always present
        std::optional<bool> isCaseSensitive;  // set only to true by the conversion
        std::optional<QStringList> resourceType;
        std::optional<QStringList> loadType;  // "first-party" or "third-party"
        std::optional<QStringList> ifDomain;  // "*" + lower-case host
        std::optional<QStringList> unlessDomain;

        bool operator==(const Trigger &) const = default;
    };
    struct Action {
        QString type;                         // "block", "ignore-previous-rules", "css-display-none"
        std::optional<QString> selector;      // with "css-display-none" only

        bool operator==(const Action &) const = default;
    };

    Trigger trigger;
    Action action;

    bool operator==(const Rule &) const = default;
};

} // namespace pelko::FilterListConverter

// Strings and lists of strings only, none pointing into itself: a list of rules that grows
// moves its memory instead of every rule.
Q_DECLARE_TYPEINFO(pelko::FilterListConverter::Rule, Q_RELOCATABLE_TYPE);
