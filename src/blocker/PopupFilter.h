#pragma once

#include "blocker/ContentRule.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace re2 {
class RE2;
}

namespace pelko {

// Decides whether a page may open a new window: blocked when a pop-up blocking rule applies
// and no pop-up exception does. Domain conditions are about the opening page; party compares
// registrable domains. Immutable once built; built on a worker, asked on the main thread.
class PopupFilter {
public:
    struct Matcher {
        std::shared_ptr<const re2::RE2> pattern;
        FilterListConverter::Rule::Trigger trigger;
    };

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

    const QList<Matcher> &blocks() const { return m_blocks; }
    const QList<Matcher> &allows() const { return m_allows; }

private:
    QList<Matcher> m_blocks;
    QList<Matcher> m_allows;
};

// The filter stored in a pop-up rule file; nothing when it is missing or not a valid file.
std::optional<PopupFilter> readPopupFilter(const QString &path);

} // namespace pelko
