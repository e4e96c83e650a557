#pragma once

#include "blocker/ContentRule.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace pelko {

class RuleSet;

// Decides whether a page may open a new window: blocked when a pop-up blocking rule applies
// and no pop-up exception does. Domain conditions are about the opening page; party compares
// registrable domains. The rules are one indexed rule list, the exceptions after the blocks,
// so that a decision tries only the rules the address can meet and a stored filter loads
// without compiling its patterns. Immutable once built; built on a worker, asked on the main
// thread.
class PopupFilter {
public:
    // The content of the pop-up rule file.
    struct Saved {
        QList<FilterListConverter::Rule> blocks;
        QList<FilterListConverter::Rule> allows;

        QByteArray encode() const;
        static std::optional<Saved> decode(const QByteArray &json);
    };

    PopupFilter() = default;

    // Rules whose pattern does not compile are left out.
    static PopupFilter build(const QList<FilterListConverter::Rule> &blocks, const QList<FilterListConverter::Rule> &allows);
    static std::optional<PopupFilter> fromData(const QByteArray &json);
    static const PopupFilter &empty();

    bool decide(const QUrl &url, const std::optional<QUrl> &opener) const;
    // The site of a host, which the first-party test compares: its registrable domain.
    static QString baseDomain(const QString &host);

    // The rule list as built; null for the empty filter.
    const std::shared_ptr<const RuleSet> &rules() const { return m_rules; }

private:
    explicit PopupFilter(std::shared_ptr<const RuleSet> rules) : m_rules(std::move(rules)) {}
    friend std::optional<PopupFilter> readPopupFilter(const QString &path);

    std::shared_ptr<const RuleSet> m_rules;
};

// The filter stored in a pop-up rule file; nothing when it is missing or not a valid file. The
// filter as built is kept beside it ("….popups.rules", in the stored form of rule lists) and
// read instead when it belongs to the file; otherwise it is built and stored again.
std::optional<PopupFilter> readPopupFilter(const QString &path);
// Writes the pop-up rule file atomically with the built filter beside it, and gives the filter
// (empty when the bytes do not decode). A failed write costs only the next start's time.
PopupFilter writePopupFilter(const QString &path, const QByteArray &json);
// The built filter's file beside a pop-up rule file.
QString builtPopupFilterPath(const QString &path);

} // namespace pelko
