#include "studio/ReplyJson.h"

namespace pelko::ReplyJson {
namespace {

// Where the value opened at `begin` closes, counting brackets outside strings; -1 when it
// stays open or a bracket does not match.
qsizetype balancedEnd(const QString &text, qsizetype begin)
{
    QString open;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = begin; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            open.append(c);
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            const QChar expected = c == QLatin1Char('}') ? QLatin1Char('{') : QLatin1Char('[');
            if (open.isEmpty() || open.back() != expected)
                return -1;
            open.chop(1);
            if (open.isEmpty())
                return i;
        }
    }
    return -1;
}

// A reply is tried from at most this many openings, so a hostile one of many stray brackets
// costs little.
constexpr int maximumAttempts = 64;

} // namespace

std::optional<QJsonDocument> firstValue(const QString &text)
{
    int attempts = 0;
    for (qsizetype i = 0; i < text.size() && attempts < maximumAttempts; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('{') && c != QLatin1Char('['))
            continue;
        ++attempts;
        const qsizetype end = balancedEnd(text, i);
        if (end < 0)
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.mid(i, end - i + 1).toUtf8(), &error);
        if (error.error == QJsonParseError::NoError)
            return document;
    }
    return std::nullopt;
}

} // namespace pelko::ReplyJson
