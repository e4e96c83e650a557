#pragma once

#include <QString>

namespace pelko::PathBreaks {

// The text with each path in it ("/…" or "~/…" after a space, a colon or an opening bracket, up
// to a closing bracket, a comma, a full stop or the end) marked so that a view that wraps the
// text breaks the path only after a separator: a zero-width space after each "/" and a word
// joiner between the other characters of a name, its spaces as no-break spaces (a hyphen, a
// space or a Chinese character in a name would otherwise let the line break there). The prose
// around it wraps as before.
// For display only: the text a user copies or reports keeps no such mark.
QString breakableAtSeparators(const QString &text);

} // namespace pelko::PathBreaks
