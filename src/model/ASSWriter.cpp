/*
 * Turns composed cues and a subtitle style into the text of an ASS document. makeASSDocument()
 * writes the script header, one style taken from the translation line, and a Dialogue line for
 * each cue in the order given. Override tags are joined to the cue text after assEscape() has run
 * on it, because escaping would turn their own braces and backslashes into full-width characters.
 * Nothing is kept between calls.
 */
#include "model/ASSWriter.h"

#include "model/HexColor.h"

#include <QStringList>

#include <cmath>

namespace pelko {
namespace {

qint64 roundHalfAway(double value) { return static_cast<qint64>(std::round(value)); }

} // namespace

// ASS stores colours as blue, green, red, so the bytes are reversed: 0xD8A040 becomes
// "&H0040A0D8". The leading 00 is the alpha, which means opaque.
QString assColor(const QString &color, quint32 fallback)
{
    const quint32 rgb = HexColor::rgb(color).value_or(fallback);
    return QString::asprintf("&H00%02X%02X%02X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QString assOverrideTag(const SubtitleStyle::Line &line)
{
    // The "&" after the colour closes the inline tag; assColor() leaves it out because style
    // fields do without it.
    return QStringLiteral("{\\fn") + SubtitleStyle::systemFontFamily(line.fontName) + QStringLiteral("\\fs") + QString::number(line.size)
           + QStringLiteral("\\c") + assColor(line.color, 0xD8D8D8) + QStringLiteral("&\\b")
           + (line.isBold ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('}');
}

QString assTime(double seconds)
{
    if (!(seconds > 0))
        seconds = 0; // negative and NaN
    // Keep far-off times representable; no real video runs this long.
    const qint64 cs = roundHalfAway(std::min(seconds, 9.0e15) * 100.0);
    // The time is rounded to hundredths before it is split, so a carry reaches the minutes: 59.996
    // s is 6000 hundredths and prints as "0:01:00.00". Hours are not wrapped.
    return QString::asprintf("%lld:%02lld:%02lld.%02lld", static_cast<long long>(cs / 360000),
                             static_cast<long long>((cs / 6000) % 60), static_cast<long long>((cs / 100) % 60),
                             static_cast<long long>(cs % 100));
}

QString assEscape(const QString &text)
{
    QString escaped = text;
    // Must come before the line breaks are replaced, or the backslash of each inserted "\N" would
    // be converted too.
    escaped.replace(QLatin1Char('\\'), QChar(0xFF3C));
    escaped.replace(QLatin1Char('{'), QChar(0xFF08));
    escaped.replace(QLatin1Char('}'), QChar(0xFF09));
    // Folding the pair first makes a Windows line break one "\N" with no carriage return left
    // behind.
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\N"));
    return escaped;
}

QString makeASSDocument(const QList<ComposedCue> &cues, const SubtitleStyle &style,
                        const std::optional<QSizeF> &videoSize)
{
    // The script plane is 1080 high and takes the video's proportions: 640×480 gives 1440, an
    // upright 1080×1920 gives 607.5, rounded to 608. Font sizes and margins are in units of this
    // plane, so PlayResY below must stay equal to the 1080 used here.
    qint64 width = 1920;
    if (videoSize && videoSize->width() > 0 && videoSize->height() > 0)
        width = roundHalfAway(videoSize->width() * 1080.0 / videoSize->height());

    const bool box = style.background == SubtitleStyle::Background::Box;
    const QString primaryColour = assColor(style.translation.color, 0xFFFFFF);
    // The 23 values follow the order of the "Format:" line below; adding or moving one means
    // changing both. With a box, border style 3 fills the background and the outline width becomes
    // its padding. Bold is -1 here, but 1 in an override tag.
    const QStringList styleFields{
        QStringLiteral("Default"),
        SubtitleStyle::systemFontFamily(style.translation.fontName),
        QString::number(style.translation.size),
        primaryColour,
        primaryColour,
        box ? QStringLiteral("&H61000000") : QStringLiteral("&H00000000"),
        box ? QStringLiteral("&H61000000") : QStringLiteral("&H80000000"),
        style.translation.isBold ? QStringLiteral("-1") : QStringLiteral("0"),
        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("100"), QStringLiteral("100"),
        QStringLiteral("0"), QStringLiteral("0"),
        box ? QStringLiteral("3") : QStringLiteral("1"),
        box ? QStringLiteral("10") : QStringLiteral("3"),
        box ? QStringLiteral("0") : QStringLiteral("1"),
        QStringLiteral("2"),
        QStringLiteral("60"), QStringLiteral("60"),
        QString::number(style.marginVertical),
        QStringLiteral("1"),
    };

    QStringList lines{
        QStringLiteral("[Script Info]"),
        QStringLiteral("ScriptType: v4.00+"),
        QStringLiteral("PlayResX: ") + QString::number(width),
        QStringLiteral("PlayResY: 1080"),
        QStringLiteral("WrapStyle: 0"),
        QStringLiteral("ScaledBorderAndShadow: yes"),
        QString(),
        QStringLiteral("[V4+ Styles]"),
        QStringLiteral("Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
                       "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
                       "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding"),
        QStringLiteral("Style: ") + styleFields.join(QLatin1Char(',')),
        QString(),
        QStringLiteral("[Events]"),
        QStringLiteral("Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text"),
    };

    const bool originalAbove = style.arrangement == SubtitleStyle::Arrangement::OriginalAbove;
    for (const ComposedCue &cue : cues) {
        QString text;
        // "Default" has the translation's look, so an original line placed first needs its own
        // tag. A cue without a second line keeps "Default".
        if (originalAbove && cue.secondary)
            text += assOverrideTag(style.original);
        text += assEscape(cue.primary);
        if (cue.secondary && !cue.secondary->isEmpty()) {
            text += QStringLiteral("\\N");
            // A tag lasts until the end of the event, so the second line has to set its look
            // again.
            text += assOverrideTag(originalAbove ? style.translation : style.original);
            text += assEscape(*cue.secondary);
        }
        // Text is the last field, so commas in it need no escaping. The zero margins mean those of
        // the style apply.
        lines.append(QStringLiteral("Dialogue: 0,") + assTime(cue.start) + QLatin1Char(',') + assTime(cue.end)
                     + QStringLiteral(",Default,,0,0,0,,") + text);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace pelko
