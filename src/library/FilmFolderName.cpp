/*
 * Builds folder names from a film's title and id; candidates extends what base returns, so the
 * whole list shares one stem.
 */
#include "library/FilmFolderName.h"

#include "common/FileNames.h"
#include "common/RecordJson.h"

namespace pelko::FilmFolderName {

QString base(const QString &title, const std::optional<QString> &identifier, const QUuid &filmID)
{
    const QString idText = RecordJson::formatUuid(filmID);
    const QString idPart = identifier ? sanitizeFileName(*identifier) : idText.left(8);
    // Both values go in with one arg call, so a title containing "%2" stays as it is.
    return QStringLiteral("%1 [%2]").arg(sanitizeFileName(title), idPart);
}

QStringList candidates(const QString &title, const std::optional<QString> &identifier, const QUuid &filmID, int count)
{
    const QString first = base(title, identifier, filmID);
    const QString second = first + QLatin1Char(' ') + RecordJson::formatUuid(filmID).left(4);
    QStringList names{first, second};
    // With count 4 the counter gives 2 and 3; a count below 2 still returns two names.
    for (int n = 2; names.size() < count; ++n)
        names << QStringLiteral("%1 %2").arg(second).arg(n);
    return names;
}

} // namespace pelko::FilmFolderName
