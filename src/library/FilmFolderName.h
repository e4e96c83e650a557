#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace pelko {

// The names a new film folder may take, in the order they are tried: "<title> [<id part>]",
// then with a blank and the first 4 characters of the film's id, then with a counter after
// those. The title and an identifier handed in are cleaned by sanitizeFileName, so that no
// name leads outside the library folder; without an identifier the id part is the first 8
// characters of the film's id.
namespace FilmFolderName {

QString base(const QString &title, const std::optional<QString> &identifier, const QUuid &filmID);
QStringList candidates(const QString &title, const std::optional<QString> &identifier, const QUuid &filmID,
                       int count = 50);

} // namespace FilmFolderName

} // namespace pelko
