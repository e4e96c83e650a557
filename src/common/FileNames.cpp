/*
 * Makes a usable file name out of any title. Forbidden characters become spaces first, so those at
 * the edges are trimmed and those inside merge with neighbouring spaces: "a/b: c" ends as "a b c".
 * The length is cut last, on the cleaned text, and a title with nothing left becomes "untitled".
 */
#include "common/FileNames.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace pelko {
namespace {

constexpr int maxCharacters = 120;
// The byte limit can bite first: at three bytes each, 66 Chinese characters take 198 bytes and a
// 67th would pass 200.
constexpr int maxUtf8Bytes = 200;

bool isForbidden(char32_t c)
{
    switch (c) {
    case '/': case '\\': case ':': case '?': case '%': case '*': case '|': case '"':
    case '<': case '>': case '\n': case '\r': case '\t':
        return true;
    default:
        break;
    }
    // Format characters are invisible, such as zero-width joiners and text direction marks.
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isTrimmed(QChar c) { return c.isSpace() || c == QLatin1Char('.'); }

} // namespace

QString sanitizeFileName(const QString &title)
{
    QString replaced;
    replaced.reserve(title.size());
    // Walks whole code points, so a character outside the 16-bit range is judged once and not as
    // two surrogates.
    for (char32_t c : title.toUcs4()) {
        if (isForbidden(c))
            replaced += QLatin1Char(' ');
        else
            replaced += QString::fromUcs4(&c, 1);
    }

    qsizetype begin = 0;
    qsizetype end = replaced.size();
    while (begin < end && isTrimmed(replaced.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(replaced.at(end - 1)))
        --end;
    const QString trimmed = replaced.mid(begin, end - begin);

    QString collapsed;
    collapsed.reserve(trimmed.size());
    for (QChar c : trimmed) {
        if (c == QLatin1Char(' ') && collapsed.endsWith(QLatin1Char(' ')))
            continue;
        collapsed += c;
    }

    // Keep whole grapheme clusters only, within both limits.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, collapsed);
    qsizetype cut = 0;
    int characters = 0;
    int bytes = 0;
    while (characters < maxCharacters) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            break;
        // A cluster is taken whole or not at all, so a letter never loses its combining accent at
        // the cut.
        const int clusterBytes = int(collapsed.mid(cut, next - cut).toUtf8().size());
        if (bytes + clusterBytes > maxUtf8Bytes)
            break;
        bytes += clusterBytes;
        cut = next;
        ++characters;
    }
    QString result = collapsed.left(cut);
    if (result.isEmpty())
        return QStringLiteral("untitled");
    return result;
}

} // namespace pelko
