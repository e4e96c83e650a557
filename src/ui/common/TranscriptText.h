#pragma once

#include "model/ComposedCue.h"
#include "model/SpeakerMap.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace pelko::TranscriptText {

// Whether a character (one grapheme) is Chinese, Japanese or Korean script for joining words:
// any scalar in U+2E80–U+9FFF, U+AC00–U+D7AF or U+FF00–U+FFEF.
bool containsCJK(QStringView grapheme);

// The speaker whose header stands above the cue at `index` (inside the list): none for a cue
// without a speaker or one continuing the previous cue's speaker.
std::optional<qint64> cueStartsSpeaker(const QList<ComposedCue> &cues, qsizetype index);

// The plain text the transcripts' copy buttons put on the clipboard. With a speaker map and at
// least one cue with a speaker: a paragraph per run of one speaker, headed "name  m:ss";
// otherwise the cues separated by blank lines. No line feed at the end.
QString transcriptText(const QList<ComposedCue> &cues, const std::optional<SpeakerMap> &speakers);

} // namespace pelko::TranscriptText
