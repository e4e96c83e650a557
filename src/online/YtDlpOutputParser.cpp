/*
 * Turns one output line of a yt-dlp download into an event, with no state kept between lines. The
 * line's prefix picks the event kind, and a progress line goes on to a JSON reader that accepts
 * the whole report or nothing. A line that fits no prefix, or whose JSON is refused, comes back as
 * Other with its full text, so nothing printed is lost.
 */
#include "online/YtDlpOutputParser.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace pelko::YtDlpOutputParser {
namespace {

// A number member: absent and null give nothing; any other non-number fails the line.
bool readNumber(const QJsonObject &object, const char *key, std::optional<double> &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    out = value.toDouble();
    return true;
}

// Truncated toward zero; a value that is not finite or does not fit is dropped.
std::optional<qint64> truncated(const std::optional<double> &value)
{
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const double whole = std::trunc(*value);
    // The limit lies just under 2^63 (about 9.22e18): casting a larger double to qint64 is
    // undefined behaviour. 1536.9 gives 1536, while 1e19 gives nothing.
    if (whole >= 9.2e18 || whole <= -9.2e18)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

std::optional<YtDlpProgress> readProgress(const QString &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue status = object.value(QLatin1String("status"));
    if (!status.isString())
        return std::nullopt;
    std::optional<double> downloaded, total, estimate, speed, eta;
    // One member of the wrong type, such as a speed given as a string, rejects the whole report. A
    // null member just leaves its field empty.
    if (!readNumber(object, "downloaded_bytes", downloaded) || !readNumber(object, "total_bytes", total)
        || !readNumber(object, "total_bytes_estimate", estimate) || !readNumber(object, "speed", speed)
        || !readNumber(object, "eta", eta))
        return std::nullopt;
    YtDlpProgress progress;
    progress.status = status.toString();
    progress.downloadedBytes = truncated(downloaded);
    // The estimate counts only when the exact total is absent or null.
    progress.totalBytes = total ? truncated(total) : truncated(estimate);
    if (speed && std::isfinite(*speed))
        progress.speed = speed;
    progress.eta = truncated(eta);
    return progress;
}

bool isTrimmedSpace(QChar c)
{
    // Separator_Space includes the no-break space but not line breaks, which therefore stay in the
    // text.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmedSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace

YtDlpEvent parse(const QString &line)
{
    YtDlpEvent event;
    // The closing bracket and space belong to the marker, so "[pelko-format] " cannot be taken for
    // "[pelko] " and the order of the tests does not matter.
    if (line.startsWith(progressMarker)) {
        if (std::optional<YtDlpProgress> progress = readProgress(line.mid(progressMarker.size()))) {
            event.kind = YtDlpEvent::Kind::Progress;
            event.progress = std::move(*progress);
            return event;
        }
        event.text = line;
        return event;
    }
    if (line.startsWith(formatMarker)) {
        event.kind = YtDlpEvent::Kind::Formats;
        event.text = line.mid(formatMarker.size());
        return event;
    }
    if (line.startsWith(fileMarker)) {
        event.kind = YtDlpEvent::Kind::FinalFile;
        event.text = line.mid(fileMarker.size());
        return event;
    }
    if (line.startsWith(QLatin1String("ERROR:"))) {
        event.kind = YtDlpEvent::Kind::Error;
        // Six is the length of "ERROR:", so "ERROR:  no video " becomes "no video".
        event.text = trimSpaces(QStringView(line).mid(6));
        return event;
    }
    event.text = line;
    return event;
}

QString kindName(YtDlpEvent::Kind kind)
{
    switch (kind) {
    case YtDlpEvent::Kind::Progress: return QStringLiteral("progress");
    case YtDlpEvent::Kind::FinalFile: return QStringLiteral("finalFile");
    case YtDlpEvent::Kind::Formats: return QStringLiteral("formats");
    case YtDlpEvent::Kind::Error: return QStringLiteral("error");
    case YtDlpEvent::Kind::Other: return QStringLiteral("other");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn about a new kind.
    return {};
}

} // namespace pelko::YtDlpOutputParser
