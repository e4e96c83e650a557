#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The names compiled rule lists are stored under: a base that changes whenever the set of
// ready lists or one of their download dates changes, then "#" and the piece's index.
namespace pelko::RuleListIdentifiers {

// "blocker-" + the first 8 bytes, in hex, of the SHA-256 of "id@seconds,id@seconds,…", the
// seconds since 1970 written shortest with a fraction part ("12.5", "0.0").
QString base(const QList<std::pair<QString, double>> &readyLists);
QString formatSeconds(double seconds);

// base#0 … base#(count-1)
QStringList numbered(const QString &base, qsizetype count);

} // namespace pelko::RuleListIdentifiers
