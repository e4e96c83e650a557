#pragma once

#include "model/ClipSuggestion.h"

#include <QList>

namespace pelko {

// Where a film's suggested highlights sit on the progress bar, as fractions of its width.
namespace HighlightSpans {

struct Span {
    double start = 0; // 0 … 1
    double width = 0;
    qint64 number = 0;
    bool operator==(const Span &) const = default;
};

// Spans clipped to the film; none for an unknown length or a highlight that ends before it starts.
QList<Span> layout(const QList<ClipSuggestion> &highlights, double duration);

} // namespace HighlightSpans
} // namespace pelko
