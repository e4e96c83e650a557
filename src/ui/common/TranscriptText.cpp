/*
 * Turns a list of cues into plain text and tells where a speaker's header is due. Without a
 * speaker map, or without a cue that has a speaker, each cue becomes its own block. Otherwise
 * neighbouring cues of one speaker are gathered into runs, and each run becomes a paragraph. The
 * script on both sides of a join decides whether a space goes between two cues.
 */
#include "TranscriptText.h"

#include "common/TextFormat.h"

#include <QTextBoundaryFinder>

namespace pelko::TranscriptText {
namespace {

bool scalarIsCJK(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xFF00 && c <= 0xFFEF);
}

QStringView firstGrapheme(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // An empty text has no next boundary (-1), so the whole, empty text is returned.
    return QStringView(text).left(end > 0 ? end : text.size());
}

QStringView lastGrapheme(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    return QStringView(text).mid(start > 0 ? start : 0);
}

QString block(const ComposedCue &cue)
{
    return cue.secondary ? cue.primary + QLatin1Char('\n') + *cue.secondary : cue.primary;
}

} // namespace

bool containsCJK(QStringView grapheme)
{
    for (const char32_t scalar : grapheme.toUcs4()) {
        if (scalarIsCJK(scalar))
            return true;
    }
    return false;
}

std::optional<qint64> cueStartsSpeaker(const QList<ComposedCue> &cues, qsizetype index)
{
    const std::optional<qint64> speaker = cues.at(index).speaker;
    if (!speaker)
        return std::nullopt;
    if (index == 0)
        return speaker;
    const std::optional<qint64> previous = cues.at(index - 1).speaker;
    // An unlabelled previous cue compares unequal, so for speakers 1, none, 1 the third cue gets
    // its header again.
    return previous == speaker ? std::nullopt : speaker;
}

QString transcriptText(const QList<ComposedCue> &cues, const std::optional<SpeakerMap> &speakers)
{
    const bool speakerMode = speakers && std::any_of(cues.begin(), cues.end(), [](const ComposedCue &c) { return c.speaker.has_value(); });
    QStringList paragraphs;
    if (!speakerMode) {
        for (const ComposedCue &cue : cues)
            paragraphs.append(block(cue));
        return paragraphs.join(QStringLiteral("\n\n"));
    }
    qsizetype start = 0;
    while (start < cues.size()) {
        qsizetype end = start + 1;
        // Two absent speakers compare equal, so neighbouring unlabelled cues also form one run.
        while (end < cues.size() && cues[end].speaker == cues[start].speaker)
            ++end;
        const auto run = cues.mid(start, end - start);
        QString body;
        // A single second line in the run puts every cue of it on its own line, so that the line
        // pairs stay together.
        if (std::any_of(run.begin(), run.end(), [](const ComposedCue &c) { return c.secondary.has_value(); })) {
            QStringList lines;
            for (const ComposedCue &cue : run)
                lines.append(block(cue));
            body = lines.join(QLatin1Char('\n'));
        } else {
            for (const ComposedCue &cue : run) {
                // "hello" and "world" give "hello world", but "你好" and "world" give "你好world". An
                // empty cue adds no space either, so none is doubled.
                const bool touch = body.isEmpty() || cue.primary.isEmpty() || containsCJK(lastGrapheme(body))
                    || containsCJK(firstGrapheme(cue.primary));
                if (!touch)
                    body += QLatin1Char(' ');
                body += cue.primary;
            }
        }
        // Speaker mode implies that the map is present, so it can be dereferenced here.
        if (const std::optional<qint64> speaker = run.first().speaker) {
            const QString heading = speakers->name(*speaker) + QStringLiteral("  ") + formatPlaybackTime(run.first().start);
            paragraphs.append(heading + QLatin1Char('\n') + body);
        } else {
            paragraphs.append(body);
        }
        start = end;
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace pelko::TranscriptText
