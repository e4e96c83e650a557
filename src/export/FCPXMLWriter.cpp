/*
 * Builds the whole timeline document as one string and keeps nothing between calls. The write
 * function takes a rational frame duration from the source's rate, turns each second value into
 * whole frames and prints every time as frames × numerator over the one denominator, so clip edges
 * fall on frame boundaries. Clips are laid end to end by a running frame offset, which also
 * becomes the sequence's duration. Free text goes through escapeAttribute first and then into
 * attribute, which quotes it unchanged.
 */
#include "export/FCPXMLWriter.h"

#include <QStringList>

#include <cmath>

namespace pelko::FCPXMLWriter {
namespace {

// Keeps a single time inside 64 bits even at the highest rate frameDuration accepts: 3.6e10 s at
// 1,000,000 frames a second is 3.6e16 frames, and times the numerator 100 that is 3.6e18, below
// the limit of about 9.2e18.
constexpr double maximumSeconds = 3.6e10; // ten million hours

qint64 truncatedSize(double value)
{
    // Not-a-number, infinity, zero and negative sizes become 0. The cap at 1.0e9 comes before the
    // cast because converting a double outside the integer's range is undefined. 1920.7 gives
    // 1920.
    if (!std::isfinite(value) || value <= 0)
        return 0;
    return static_cast<qint64>(std::trunc(std::min(value, 1.0e9)));
}

bool isAllowedInXml(char32_t c)
{
    // The ranges leave out the surrogates D800 to DFFF and the values FFFE and FFFF, so the test
    // must be given whole code points and not UTF-16 halves.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The leading space lets calls be chained straight after an element name. The value is written as
// it stands, so text that may hold quotes or markup must already be escaped.
QString attribute(const char *name, const QString &value)
{
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
}

} // namespace

std::pair<qint64, qint64> frameDuration(double frameRate)
{
    // A rate of 1 or less, or one that is not finite, falls back to 30, so the rounded rate is
    // never 0 and neither is the denominator.
    const double rate = std::isfinite(frameRate) && frameRate > 1 ? std::min(frameRate, 1.0e6) : 30;
    const auto r = static_cast<qint64>(std::floor(rate + 0.5));
    // 29.97 rounds to 30, and 30 × 1000 / 1001 is 29.97003, close enough to give 1001/30000. 25 is
    // compared with 24.975, which is 0.025 away, and gives 100/2500.
    if (std::abs(rate - double(r) * 1000 / 1001) < 0.01)
        return {1001, r * 1000};
    return {100, r * 100};
}

QString time(qint64 frames, qint64 numerator, qint64 denominator)
{
    if (frames == 0)
        return QStringLiteral("0s");
    // 45 frames of 1001/30000 are written as "45045/30000s". The product is not checked for
    // overflow here; counts that come from frames() are capped for it.
    return QString::number(frames * numerator) + QLatin1Char('/') + QString::number(denominator) + QLatin1Char('s');
}

qint64 frames(double seconds, qint64 numerator, qint64 denominator)
{
    // Written as a negated comparison so that not-a-number also ends here and never reaches the
    // cast.
    if (!(seconds > 0))
        return 0;
    // 1.5 s at 1001/30000 is 44.955 frames and gives 45. The cap is applied before the
    // multiplication, which also turns infinity into a finite count.
    return static_cast<qint64>(std::round(std::min(seconds, maximumSeconds) * double(denominator) / double(numerator)));
}

QString escapeAttribute(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // Walks code points, not UTF-16 units: a character beyond FFFF is stored as two surrogates,
    // and each half alone would fail isAllowedInXml and be dropped.
    for (char32_t c : text.toUcs4()) {
        switch (c) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        // A parser turns a literal line feed, carriage return or tab inside an attribute into a
        // space; the character references keep them.
        case '\n':
            escaped += QStringLiteral("&#10;");
            break;
        case '\r':
            escaped += QStringLiteral("&#13;");
            break;
        case '\t':
            escaped += QStringLiteral("&#9;");
            break;
        default:
            if (isAllowedInXml(c))
                escaped += QString::fromUcs4(&c, 1);
        }
    }
    return escaped;
}

QString write(const Source &source, const QList<Clip> &clips)
{
    const auto [num, den] = frameDuration(source.frameRate);
    const auto framesOf = [num = num, den = den](double t) { return frames(t, num, den); };
    const QString frameDurationText = QString::number(num) + QLatin1Char('/') + QString::number(den) + QLatin1Char('s');

    QStringList clipLines;
    qint64 offset = 0;
    for (const Clip &clip : clips) {
        // Empty and reversed clips, and those with a not-a-number edge, add no line and do not
        // move the offset.
        if (!(clip.end > clip.start))
            continue;
        const qint64 s = framesOf(clip.start);
        const qint64 e = framesOf(clip.end);
        // Both edges are rounded separately, so clips that share an edge in the source also share
        // a frame. A clip inside one frame still gets length 1: at 25 frames a second, 1.00 to
        // 1.01 s gives 25 and 25.
        const qint64 length = std::max<qint64>(e - s, 1);
        // Here offset is the place on the timeline and start is the place in the film. The ref and
        // format values must match the ids r2 and r1 given to the asset and the format in the
        // resources below.
        clipLines << QStringLiteral("                <asset-clip") + attribute("ref", QStringLiteral("r2"))
                         + attribute("name", escapeAttribute(clip.title)) + attribute("offset", time(offset, num, den))
                         + attribute("start", time(s, num, den))
                         + attribute("duration", QString::number(length * num) + QLatin1Char('/')
                                                     + QString::number(den) + QLatin1Char('s'))
                         + attribute("format", QStringLiteral("r1")) + attribute("tcFormat", QStringLiteral("NDF"))
                         + QStringLiteral("/>");
        // Adding the rounded length, not the seconds, makes the next clip begin exactly where this
        // one ends, without a gap or an overlap from rounding.
        offset += length;
    }

    // Escaped once and used for both the asset and the project; escaping it again would turn
    // "&amp;" into "&amp;amp;".
    const QString title = escapeAttribute(source.title);
    QStringList lines;
    // The sequence's duration is the final offset, so the clips must be built before these lines.
    // With no usable clip the duration is "0s" and the spine holds one blank line.
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
          << QStringLiteral("<!DOCTYPE fcpxml>")
          << QStringLiteral("<fcpxml version=\"1.10\">")
          << QStringLiteral("    <resources>")
          << QStringLiteral("        <format") + attribute("id", QStringLiteral("r1"))
                 + attribute("frameDuration", frameDurationText)
                 + attribute("width", QString::number(truncatedSize(source.width)))
                 + attribute("height", QString::number(truncatedSize(source.height))) + QStringLiteral("/>")
          << QStringLiteral("        <asset") + attribute("id", QStringLiteral("r2")) + attribute("name", title)
                 + attribute("start", QStringLiteral("0s"))
                 + attribute("duration", time(framesOf(source.duration), num, den))
                 + attribute("hasVideo", QStringLiteral("1")) + attribute("hasAudio", QStringLiteral("1"))
                 + attribute("format", QStringLiteral("r1")) + attribute("audioSources", QStringLiteral("1"))
                 + attribute("audioChannels", QStringLiteral("2")) + QLatin1Char('>')
          << QStringLiteral("            <media-rep") + attribute("kind", QStringLiteral("original-media"))
                 + attribute("src", escapeAttribute(source.video.toString(QUrl::FullyEncoded))) + QStringLiteral("/>")
          << QStringLiteral("        </asset>")
          << QStringLiteral("    </resources>")
          << QStringLiteral("    <library>")
          << QStringLiteral("        <event") + attribute("name", QStringLiteral("Pelko")) + QLatin1Char('>')
          << QStringLiteral("            <project") + attribute("name", title) + QLatin1Char('>')
          << QStringLiteral("                <sequence") + attribute("format", QStringLiteral("r1"))
                 + attribute("duration", time(offset, num, den)) + attribute("tcStart", QStringLiteral("0s"))
                 + attribute("tcFormat", QStringLiteral("NDF")) + QLatin1Char('>')
          << QStringLiteral("                    <spine>")
          << clipLines.join(QLatin1Char('\n'))
          << QStringLiteral("                    </spine>")
          << QStringLiteral("                </sequence>")
          << QStringLiteral("            </project>")
          << QStringLiteral("        </event>")
          << QStringLiteral("    </library>")
          << QStringLiteral("</fcpxml>");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace pelko::FCPXMLWriter
