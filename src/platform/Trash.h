#pragma once

#include <QString>

namespace pelko {

// The freedesktop Trash through GIO.
namespace Trash {

enum class Outcome { Trashed, NotSupported, ReadOnly, Failed };

struct Result {
    Outcome outcome = Outcome::Failed;
    QString detail; // GIO's message when it refused
};

// Moves a file or a whole folder to the Trash of its volume. Only a volume or file system
// without a usable Trash gives NotSupported; a folder that holds the path and cannot be written
// (a read-only mount, missing rights) gives ReadOnly, whatever GIO said; other refusals are Failed.
Result moveToTrash(const QString &path);

// Whether a path lies in a Trash: the freedesktop locations ($XDG_DATA_HOME/Trash, a volume's
// ".Trash-<uid>" or ".Trash/<uid>") and the "/.Trash/" or "/.Trashes/" folders of other systems.
bool isInTrash(const QString &path);

} // namespace Trash

} // namespace pelko
