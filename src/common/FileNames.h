#pragma once

#include <QString>

namespace pelko {

// A title made safe as one component of a path: forbidden characters become spaces, ends are
// trimmed of white space and full stops, runs of spaces collapse, and the name keeps at most
// 120 user-perceived characters and 200 UTF-8 bytes (callers add suffixes; Linux allows 255),
// cut at a character boundary. Never empty: "untitled" stands in.
QString sanitizeFileName(const QString &title);

} // namespace pelko
