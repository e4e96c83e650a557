#include "common/DamagedJson.h"

#include "common/FileSystemError.h"

#include <QFile>
#include <QJsonDocument>
#include <QList>

#include <optional>

namespace pelko::DamagedJson {

namespace {

// The offsets of the commas between the outermost object's members, as far as the text goes.
QList<qsizetype> memberBoundaries(const QByteArray &text)
{
    QList<qsizetype> commas;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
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
                return commas; // the outermost object closed: what follows is no member
            break;
        case ',':
            if (depth == 1)
                commas.append(i);
            break;
        default:
            break;
        }
    }
    return commas;
}

std::optional<QJsonObject> objectOf(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QJsonObject readableMembers(const QByteArray &text)
{
    if (const std::optional<QJsonObject> whole = objectOf(text))
        return *whole;
    // Cut right after a whole value, the object only lacks its end.
    if (const std::optional<QJsonObject> closed = objectOf(text + '}'))
        return *closed;
    const QList<qsizetype> commas = memberBoundaries(text);
    for (auto at = commas.crbegin(); at != commas.crend(); ++at) {
        if (const std::optional<QJsonObject> kept = objectOf(text.left(*at) + '}'))
            return *kept;
    }
    return {};
}

QString keepCopy(const QString &path, const QByteArray &bytes, const QDateTime &when)
{
    const QString base = path + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int counter = 1; counter < 1000; ++counter) {
        const QString copy = counter == 1 ? base : base + QLatin1Char('-') + QString::number(counter);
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
