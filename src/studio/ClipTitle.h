#pragma once

#include "model/ComposedCue.h"

#include <QList>
#include <QString>

namespace pelko {

// The title a new clip from `start` to `end` gets: the primary text of the first transcript
// line that overlaps the range, trimmed of white space and punctuation at both ends and cut
// after 18 user-perceived characters with "…"; else "片段 N", N the film's clip count plus one.
QString defaultClipTitle(const QList<ComposedCue> &lines, double start, double end, qsizetype clipCount);

} // namespace pelko
