/*
 * Supplies the texts of the highlights list and decides which rows are lit and when the hint
 * shows. It works on the values passed in and keeps no state, so callers ask again when the time
 * or the list changes.
 */
#include "HighlightRows.h"

#include "common/TextFormat.h"

#include <QCoreApplication>

namespace pelko::HighlightRows {
namespace {
QString playerText(const char *text)
{
    return QCoreApplication::translate("Player", text);
}
} // namespace

QString note(const QList<ClipSuggestion> &highlights)
{
    // Highlights from 2 to 4 and from 3 to 6 add up to 5 seconds, although together they cover 4.
    double total = 0;
    for (const ClipSuggestion &highlight : highlights)
        total += highlight.end - highlight.start;
    return playerText("%1 段 · 共 %2").arg(highlights.size()).arg(formatPlaybackTime(total));
}

QString timesText(const ClipSuggestion &highlight)
{
    return formatPlaybackTime(highlight.start) + QStringLiteral(" – ") + formatPlaybackTime(highlight.end)
         + QStringLiteral(" · ") + formatPlaybackTime(highlight.end - highlight.start);
}

QStringList playingIds(const QList<ClipSuggestion> &highlights, double time)
{
    QStringList ids;
    for (const ClipSuggestion &highlight : highlights) {
        // The end is exclusive, so at 4.0 a row from 2 to 4 goes dark just as one from 4 to 8
        // lights up. Overlapping rows can be lit together. The ids carry no braces, and
        // comparisons must use the same form.
        if (highlight.start <= time && time < highlight.end)
            ids << highlight.id.toString(QUuid::WithoutBraces);
    }
    return ids;
}

bool showsHint(const HintInputs &inputs)
{
    // The hint needs a service choice and a transcript, and gives way to results, a running
    // search, an error or an empty outcome.
    return !inputs.hasHighlights && inputs.hasFinderChoice && inputs.hasTranscript && !inputs.isSuggesting
        && !inputs.hasSuggestionError && !inputs.foundNoSuggestions;
}

QString title()
{
    return playerText("精彩片段");
}

QString hint()
{
    return playerText("找到的片段会标在进度条上，工作室里也能直接用。");
}

QString footer()
{
    return playerText("点一段从开头播放。想剪成短视频，到工作室里把它收进片段。");
}

QString openStudio()
{
    return playerText("在工作室打开");
}

QString rowTip()
{
    return playerText("从这里开始播放");
}

} // namespace pelko::HighlightRows
