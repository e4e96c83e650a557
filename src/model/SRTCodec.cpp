#include "model/SRTCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace pelko::SRTCodec {
namespace {

QString normalizedLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

// Whole milliseconds of a time already known to be in range.
qint64 milliseconds(double seconds)
{
    if (std::isnan(seconds) || seconds < 0)
        return 0;
    const double clamped = std::min(seconds, maximumTime);
    return static_cast<qint64>(std::round(clamped * 1000.0));
}

} // namespace

QList<SubtitleCue> parse(const QString &text)
{
    QList<SubtitleCue> cues;
    const QStringList blocks = normalizedLineEnds(text).split(QLatin1String("\n\n"));
    for (const QString &block : blocks) {
        const QStringList lines = block.split(QLatin1Char('\n'));
        qsizetype timing = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(QLatin1String("-->"))) {
                timing = i;
                break;
            }
        }
        if (timing < 0)
            continue;
        const QStringList parts = lines.at(timing).split(QLatin1String("-->"));
        if (parts.size() != 2)
            continue;
        const auto start = parseTime(parts.at(0));
        const auto end = parseTime(parts.at(1));
        if (!start || !end)
            continue;
        const QString cueText = lines.mid(timing + 1).join(QLatin1Char('\n')).trimmed();
        if (cueText.isEmpty())
            continue;
        cues.append({cues.size() + 1, *start, *end, cueText});
    }
    return cues;
}

QList<SubtitleCue> parseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SubtitleFileError(QStringLiteral("无法读取字幕文件“%1”").arg(path), QStringLiteral("subtitle_read"),
                                file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SubtitleFileError(QStringLiteral("无法读取字幕文件“%1”").arg(path), QStringLiteral("subtitle_read"),
                                file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw SubtitleFileError(QStringLiteral("字幕文件“%1”不是 UTF-8 文本").arg(path), QStringLiteral("subtitle_read"),
                                QStringLiteral("invalid UTF-8"));
    return parse(text);
}

std::optional<double> parseTime(const QString &text)
{
    const QStringList words = trimmedSpacesAndTabs(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    QString first = words.first();
    first.replace(QLatin1Char(','), QLatin1Char('.'));
    const QStringList parts = first.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    double total = 0;
    for (const QString &part : parts) {
        bool ok = false;
        // QString::toDouble reads the C locale whatever the process locale is.
        const double value = part.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        total = total * 60 + value;
    }
    if (!std::isfinite(total) || std::fabs(total) > maximumTime)
        return std::nullopt;
    return total;
}

QString formatTime(double seconds)
{
    const qint64 ms = milliseconds(seconds);
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms / 60000 - 60 * hours;
    const qint64 secs = ms / 1000 - 60 * (ms / 60000);
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", static_cast<long long>(hours),
                             static_cast<long long>(minutes), static_cast<long long>(secs),
                             static_cast<long long>(ms % 1000));
}

QString write(const QList<SubtitleCue> &cues)
{
    // A blank line ends a block, so a cue's text may hold single line breaks only.
    static const QRegularExpression lineBreakRuns(QStringLiteral("\n{2,}"));
    QStringList blocks;
    blocks.reserve(cues.size());
    qsizetype number = 0;
    for (const SubtitleCue &cue : cues) {
        QString text = normalizedLineEnds(cue.text);
        text.replace(lineBreakRuns, QStringLiteral("\n"));
        while (text.startsWith(QLatin1Char('\n')))
            text.remove(0, 1);
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        blocks.append(QString::number(++number) + QLatin1Char('\n') + formatTime(cue.start) + QStringLiteral(" --> ")
                      + formatTime(cue.end) + QLatin1Char('\n') + text + QLatin1Char('\n'));
    }
    return blocks.join(QLatin1Char('\n'));
}

QList<SubtitleCue> clean(const QList<SubtitleCue> &cues)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    static const QRegularExpression overrides(QStringLiteral("\\{\\\\[^}]*\\}"));
    QList<SubtitleCue> kept;
    for (const SubtitleCue &cue : cues) {
        QString text = cue.text;
        text.remove(tags);
        text.remove(overrides);
        text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        text = text.trimmed();
        if (text.isEmpty())
            continue;
        kept.append({kept.size() + 1, cue.start, cue.end, text});
    }
    return kept;
}

} // namespace pelko::SRTCodec
