/*
 * Turns the text of a pelko URL into an open-file or open-film request, or into nothing. QUrl
 * checks the syntax and supplies the scheme and query, while the host is cut from the raw text
 * because QUrl lower-cases it. The query items are read first for a path, then for an id.
 */
#include "shell/URLScheme.h"


#include <QDir>
#include <QRegularExpression>
#include <QUrlQuery>

namespace pelko::URLScheme {

namespace {

// The host as written in the URL text: the authority without user information and port.
QString writtenHost(const QString &text)
{
    const qsizetype start = text.indexOf(QLatin1String("://"));
    if (start < 0)
        return {};
    QString authority = text.mid(start + 3);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority = authority.mid(at + 1);
    if (!authority.startsWith(QLatin1Char('['))) {
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            authority.truncate(colon);
    }
    return authority;
}

} // namespace

std::optional<Request> parse(const QString &urlText)
{
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("pelko"))
        return std::nullopt;
    if (writtenHost(urlText) != QLatin1String("open"))
        return std::nullopt;
    if (!url.hasQuery())
        return std::nullopt;
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    if (items.isEmpty())
        return std::nullopt;

    for (const auto &[name, value] : items) {
        if (name != QLatin1String("path"))
            continue;
        // cleanPath works on the text alone: "/a/../b.mp4" gives "/b.mp4" without following links
        // on disk.
        if (value.startsWith(QLatin1Char('/')))
            return OpenFile{QUrl::fromLocalFile(QDir::cleanPath(value))};
        break; // only the first "path" item counts
    }
    for (const auto &[name, value] : items) {
        if (name != QLatin1String("id"))
            continue;
        // fromString gives the null UUID for malformed text, so a written all-zero UUID is refused
        // as well. The first id decides; later ones are not tried.
        const QUuid id = QUuid::fromString(value);
        // Only the usual 36-character text form is a UUID here.
        if (value.size() != 36 || id.isNull())
            return std::nullopt;
        return OpenFilm{id};
    }
    return std::nullopt;
}

} // namespace pelko::URLScheme
