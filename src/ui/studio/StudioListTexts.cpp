/*
 * Builds the translated headings, notes and hints of the clip and suggestion lists from plain
 * values, keeping no state.
 */
#include "StudioListTexts.h"

#include "common/TextFormat.h"

#include <QCoreApplication>

#include <algorithm>

namespace pelko::StudioListTexts {

QString rangeLine(double start, double end)
{
    // Only the length is clamped: a start of 95 s and an end of 65 s still print as given,
    // followed by a length of zero.
    return formatPlaybackTime(start) + QStringLiteral(" – ") + formatPlaybackTime(end) + QStringLiteral(" · ")
           + formatPlaybackTime(std::max(end - start, 0.0));
}

QString suggestionsNote(const QList<ClipSuggestion> &suggestions)
{
    double total = 0;
    // Each length is clamped before it is added, so a reversed stretch cannot shorten the total.
    // Overlaps count twice: 0–60 s and 30–90 s make 120 s.
    for (const ClipSuggestion &s : suggestions)
        total += std::max(s.end - s.start, 0.0);
    return QCoreApplication::translate("Studio", "%1 段 · 共 %2").arg(suggestions.size()).arg(formatPlaybackTime(total));
}

QString clipsNote(const QList<Clip> &clips)
{
    double total = 0;
    for (const Clip &c : clips)
        total += std::max(c.end - c.start, 0.0);
    return QCoreApplication::translate("Studio", "%1 个 · 共 %2").arg(clips.size()).arg(formatPlaybackTime(total));
}

QString emptyTitle()
{
    return QCoreApplication::translate("Studio", "还没有片段");
}

QString emptyHint(bool isAudioOnly)
{
    // The hints differ only in where to click a line: in the transcript, or on the left.
    return isAudioOnly
               ? QCoreApplication::translate("Studio", "在文稿里点一句，按住 Shift 再点一句；或者用 I / O 打入点和出点。然后按 Ctrl+B。")
               : QCoreApplication::translate("Studio", "在左边点一句，按住 Shift 再点一句；或者用 I / O 打入点和出点。然后按 Ctrl+B。");
}

} // namespace pelko::StudioListTexts
