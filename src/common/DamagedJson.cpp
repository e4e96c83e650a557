#include "common/DamagedJson.h"

#include "common/FileSystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QList>

#include <optional>

namespace pelko::DamagedJson {

namespace {

std::optional<QJsonObject> objectOf(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

qsizetype skipSpace(const QByteArray &text, qsizetype at)
{
    while (at < text.size() && isSpace(text.at(at)))
        ++at;
    return at;
}

// Where the outermost object's members begin, when the text is laid out one member a line (as
// the program writes its files): the lines that start with the members' indentation and a key.
// Damage inside a member (a lost quote, a wrong bracket) cannot move these, and nested members
// are indented deeper. Empty for a text in one line.
QList<qsizetype> memberLines(const QByteArray &text, qsizetype open)
{
    QList<qsizetype> lineStarts;
    for (qsizetype i = text.indexOf('\n', open); i >= 0; i = text.indexOf('\n', i + 1))
        lineStarts.append(i + 1);
    qsizetype indentation = -1;
    QList<std::pair<qsizetype, qsizetype>> keyLines; // (key position, indentation)
    for (const qsizetype line : std::as_const(lineStarts)) {
        qsizetype at = line;
        while (at < text.size() && (text.at(at) == ' ' || text.at(at) == '\t'))
            ++at;
        if (at < text.size() && text.at(at) == '"') {
            keyLines.append({at, at - line});
            if (indentation < 0 || at - line < indentation)
                indentation = at - line;
        }
    }
    QList<qsizetype> starts;
    for (const auto &[key, depth] : std::as_const(keyLines)) {
        if (depth == indentation)
            starts.append(key);
    }
    return starts;
}

// The same for a text in one line: the keys after the outermost object's commas, as far as the
// brackets can be followed.
QList<qsizetype> memberKeys(const QByteArray &text, qsizetype open)
{
    QList<qsizetype> starts;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (--depth <= 0)
                return starts; // the outermost object closed: what follows is no member
            break;
        case ',':
            if (depth == 1) {
                const qsizetype key = skipSpace(text, i + 1);
                if (key < text.size() && text.at(key) == '"')
                    starts.append(key);
            }
            break;
        default:
            break;
        }
    }
    return starts;
}

// The members of one stretch of text that begins at a key, without the comma that ends it.
std::optional<QJsonObject> membersOf(QByteArray stretch, bool isLast)
{
    while (!stretch.isEmpty() && isSpace(stretch.back()))
        stretch.chop(1);
    if (stretch.endsWith(','))
        stretch.chop(1);
    if (const std::optional<QJsonObject> read = objectOf('{' + stretch + '}'))
        return read;
    if (!isLast)
        return std::nullopt;
    // The last member runs into the object's end and whatever follows it; a few of the last
    // closing braces are tried as that end.
    qsizetype close = stretch.size();
    for (int tries = 0; tries < 8; ++tries) {
        close = stretch.lastIndexOf('}', close - 1);
        if (close < 0)
            break;
        if (const std::optional<QJsonObject> read = objectOf('{' + stretch.left(close + 1)))
            return read;
        if (close == 0)
            break;
    }
    return std::nullopt;
}

} // namespace

QJsonObject readableMembers(const QByteArray &text)
{
    if (const std::optional<QJsonObject> whole = objectOf(text))
        return *whole;
    const qsizetype open = skipSpace(text, 0);
    if (open >= text.size() || text.at(open) != '{')
        return {};
    QList<qsizetype> starts = memberLines(text, open);
    const qsizetype first = skipSpace(text, open + 1);
    if (starts.isEmpty())
        starts = memberKeys(text, open);
    if (first < text.size() && text.at(first) == '"' && (starts.isEmpty() || starts.first() != first))
        starts.prepend(first);
    // Each member is read by itself, so one that no longer reads loses only itself; a later
    // member of the same key wins, as in a whole file.
    QJsonObject kept;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const bool isLast = i + 1 == starts.size();
        const qsizetype end = isLast ? text.size() : starts.at(i + 1);
        const std::optional<QJsonObject> members = membersOf(text.mid(starts.at(i), end - starts.at(i)), isLast);
        if (!members)
            continue;
        for (auto member = members->begin(); member != members->end(); ++member)
            kept.insert(member.key(), member.value());
    }
    return kept;
}

namespace {

QString copyName(const QString &path, const QDateTime &when, int counter)
{
    const QString base = path + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return counter == 1 ? base : base + QLatin1Char('-') + QString::number(counter);
}

constexpr int copyNames = 999;

} // namespace

QString moveAside(const QString &path, MoveWithoutReplacing move, const QDateTime &when)
{
    for (int counter = 1; counter <= copyNames; ++counter) {
        const QString aside = copyName(path, when, counter);
        if (move(path, aside))
            return aside;
        if (!QFileInfo::exists(aside) && !QFileInfo(aside).isSymLink())
            return {}; // not for want of a free name
    }
    return {};
}

QString keepCopy(const QString &path, const QByteArray &bytes, const QDateTime &when)
{
    const QString base = copyName(path, when, 1);
    for (int counter = 1; counter <= copyNames; ++counter) {
        const QString copy = copyName(path, when, counter);
        QFile file(copy);
        // NewOnly: an earlier copy is never replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            throw FileSystemError::cannotWrite(copy, file.errorString());
        }
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw FileSystemError::cannotWrite(copy, file.errorString());
        return copy;
    }
    throw FileSystemError::cannotWrite(base, QStringLiteral("every copy name is taken"));
}

} // namespace pelko::DamagedJson
