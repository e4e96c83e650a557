#pragma once

#include "async/Task.h"
#include "model/MediaItem.h"

#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>

namespace pelko {

class LibraryService;

// The application's own URL scheme: pelko://open?path=/absolute/file opens or imports a video
// file, pelko://open?id=<UUID> opens a film of the open library.
namespace URLScheme {

struct OpenFile {
    QUrl file;
    friend bool operator==(const OpenFile &, const OpenFile &) = default;
};
struct OpenFilm {
    QUuid id;
    friend bool operator==(const OpenFilm &, const OpenFilm &) = default;
};
using Request = std::variant<OpenFile, OpenFilm>;

// The request a URL stands for, or none. The scheme is compared without regard to case, the
// host "open" exactly; the first "path" item with an absolute path wins, else the first "id"
// item holding a UUID.
// Takes the URL's text because the host is compared as written, before any normalising.
std::optional<Request> parse(const QString &urlText);

// Imports one file into the library as a linked film and gives the last film it created, or
// none when the import failed (the importer shows its own alert).
using LinkImporter = std::function<Task<MediaItem::Ptr>(QUrl file)>;

// The film to show for a request, or none. A file that a film already links to gives that
// film; otherwise only an importable media file that exists as a regular file is imported.
// Throws AppError for an importable file that does not exist. Main thread.
Task<MediaItem::Ptr> handle(Request request, LibraryService &library, LinkImporter importLinked);

} // namespace URLScheme
} // namespace pelko
