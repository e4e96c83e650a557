#include "model/SRTCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <charconv>
#include <cmath>

namespace pelko::SRTCodec {
namespace {

QString normalizedLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QStringView trimmedSpacesAndTabs(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.sliced(first, last - first);
}

// Whole milliseconds of a time already known to be in range.
qint64 milliseconds(double seconds)
{
    if (std::isnan(seconds) || seconds < 0)
        return 0;
    const double clamped = std::min(seconds, maximumTime);
    return static_cast<qint64>(std::round(clamped * 1000.0));
}

// At least `width` digits of a value that is not negative.
void appendPadded(QString &out, qint64 value, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}

// "%02d:%02d:%02d,%03d" of whole milliseconds, without the cost of a printf per time.
void appendTime(QString &out, double seconds)
{
    const qint64 ms = milliseconds(seconds);
    const qint64 hours = ms / 3600000;
    appendPadded(out, hours, 2);
    out += QLatin1Char(':');
    appendPadded(out, ms / 60000 - 60 * hours, 2);
    out += QLatin1Char(':');
    appendPadded(out, ms / 1000 - 60 * (ms / 60000), 2);
    out += QLatin1Char(',');
    appendPadded(out, ms % 1000, 3);
}

// Qt's search for a short string compares at every candidate; these look for their one rare
// character first, which keeps a file of many blocks quick to read.
qsizetype indexOfBlankLine(QStringView text, qsizetype from)
{
    for (;;) {
        const qsizetype at = text.indexOf(QLatin1Char('\n'), from);
        if (at < 0 || at + 1 >= text.size())
            return -1;
        if (text.at(at + 1) == QLatin1Char('\n'))
            return at;
        from = at + 1;
    }
}

qsizetype indexOfArrow(QStringView text, qsizetype from)
{
    for (qsizetype tip = from + 2;; ++tip) {
        tip = text.indexOf(QLatin1Char('>'), tip);
        if (tip < 0)
            return -1;
        if (text.at(tip - 1) == QLatin1Char('-') && text.at(tip - 2) == QLatin1Char('-'))
            return tip - 2;
    }
}

// Plain "digits" or "digits.digits" (a comma for the point), read without the locale
// machinery behind toDouble, which costs more than the rest of a cue. Both round correctly,
// so the value is the same; any other form is left to toDouble.
std::optional<double> plainNumber(QStringView text)
{
    char buffer[40];
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buffer))
        return std::nullopt;
    qsizetype point = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            buffer[i] = char(c);
        } else if ((c == u'.' || c == u',') && point < 0 && i > 0 && i + 1 < text.size()) {
            point = i;
            buffer[i] = '.';
        } else {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + text.size(), value);
    if (error != std::errc() || end != buffer + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> timeIn(QStringView text)
{
    QStringView rest = trimmedSpacesAndTabs(text);
    if (rest.isEmpty())
        return std::nullopt;
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    if (space >= 0)
        rest = rest.first(space);
    QStringView parts[3];
    int count = 0;
    qsizetype partStart = 0;
    while (partStart <= rest.size()) {
        qsizetype partEnd = rest.indexOf(QLatin1Char(':'), partStart);
        if (partEnd < 0)
            partEnd = rest.size();
        if (partEnd > partStart) {
            if (count == 3)
                return std::nullopt;
            parts[count++] = rest.sliced(partStart, partEnd - partStart);
        }
        partStart = partEnd + 1;
    }
    if (count < 2)
        return std::nullopt;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        bool ok = true;
        double value = 0;
        if (const std::optional<double> plain = plainNumber(parts[i]))
            value = *plain;
        else // toDouble reads the C locale whatever the process locale is; a comma counts as the point.
            value = parts[i].toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        total = total * 60 + value;
    }
    if (!std::isfinite(total) || std::fabs(total) > maximumTime)
        return std::nullopt;
    return total;
}

} // namespace

QList<SubtitleCue> parse(const QString &text)
{
    // Views into the one normalised text: a file of tens of thousands of cues would otherwise
    // spend most of its time making and freeing the strings of every block and line.
    const QString normalized = text.contains(QLatin1Char('\r')) ? normalizedLineEnds(text) : text;
    const QStringView all(normalized);
    QList<SubtitleCue> cues;
    qsizetype blockStart = 0;
    while (blockStart <= all.size()) {
        qsizetype blockEnd = indexOfBlankLine(all, blockStart);
        if (blockEnd < 0)
            blockEnd = all.size();
        const QStringView block = all.sliced(blockStart, blockEnd - blockStart);
        blockStart = blockEnd + 2;

        // The timing line is the first line with an arrow, and it must hold only one.
        const qsizetype firstArrow = indexOfArrow(block, 0);
        if (firstArrow < 0)
            continue;
        const qsizetype lineStart = block.lastIndexOf(QLatin1Char('\n'), firstArrow) + 1;
        qsizetype lineEnd = block.indexOf(QLatin1Char('\n'), firstArrow);
        if (lineEnd < 0)
            lineEnd = block.size();
        const QStringView timing = block.sliced(lineStart, lineEnd - lineStart);
        const qsizetype arrow = firstArrow - lineStart;
        if (indexOfArrow(timing, arrow + 3) >= 0)
            continue;
        const qsizetype textStart = lineEnd + 1;
        const auto start = timeIn(timing.first(arrow));
        const auto end = timeIn(timing.sliced(arrow + 3));
        if (!start || !end)
            continue;
        const QStringView cueText = textStart < block.size() ? block.sliced(textStart).trimmed() : QStringView();
        if (cueText.isEmpty())
            continue;
        cues.append({cues.size() + 1, *start, *end, cueText.toString()});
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
    return timeIn(QStringView(text));
}

QString formatTime(double seconds)
{
    QString text;
    appendTime(text, seconds);
    return text;
}

QString write(const QList<SubtitleCue> &cues)
{
    // A blank line ends a block, so a cue's text may hold single line breaks only.
    static const QRegularExpression lineBreakRuns(QStringLiteral("\n{2,}"));
    QString out;
    qsizetype size = 0;
    for (const SubtitleCue &cue : cues)
        size += cue.text.size() + 48;
    out.reserve(size);
    qsizetype number = 0;
    for (const SubtitleCue &cue : cues) {
        if (number)
            out += QLatin1Char('\n');
        appendPadded(out, ++number, 1);
        out += QLatin1Char('\n');
        appendTime(out, cue.start);
        out += QLatin1String(" --> ");
        appendTime(out, cue.end);
        out += QLatin1Char('\n');
        const QString &original = cue.text;
        const bool plain = !original.contains(QLatin1Char('\r')) && indexOfBlankLine(original, 0) < 0
                           && !original.startsWith(QLatin1Char('\n')) && !original.endsWith(QLatin1Char('\n'));
        if (plain) {
            out += original;
        } else {
            QString text = normalizedLineEnds(original);
            text.replace(lineBreakRuns, QStringLiteral("\n"));
            while (text.startsWith(QLatin1Char('\n')))
                text.remove(0, 1);
            while (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            out += text;
        }
        out += QLatin1Char('\n');
    }
    return out;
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
