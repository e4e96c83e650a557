#pragma once

#include "async/Task.h"
#include "blocker/RuleSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace pelko {

// Where compiled content-rule lists are kept: "<folder>/<identifier>.json", the rule JSON as
// compiled, written atomically, and beside it "<identifier>.rules", the list as built from it
// (RuleSetFile), which a look-up loads instead when it belongs to that JSON; otherwise the
// JSON is indexed again and the built form replaced. Reading and indexing run on a worker;
// the store itself is used on the main thread. A list with an invalid regular expression is
// rejected whole.
class RuleStore {
public:
    explicit RuleStore(QString folder);

    // "$XDG_DATA_HOME/Pelko/FilterLists/Compiled"
    static QString standardFolder();
    const QString &folder() const { return m_folder; }

    // The stored list, or null when it is missing, unreadable or invalid.
    Task<std::shared_ptr<const RuleSet>> lookUp(QString identifier) const;
    // Indexes the JSON and stores it; null (and nothing stored) when it is not a valid list.
    Task<std::shared_ptr<const RuleSet>> compile(QString identifier, QByteArray json) const;
    QStringList identifiers() const;
    bool remove(const QString &identifier) const;

    // Parses and indexes rule JSON; null when it is not a valid list. Any thread.
    static std::shared_ptr<const RuleSet> parse(const QByteArray &json);

private:
    QString pathOf(const QString &identifier) const;
    QString builtPathOf(const QString &identifier) const;

    QString m_folder;
};

} // namespace pelko
