#pragma once

#include "ImportSheetState.h"
#include "LibraryPrompter.h"
#include "async/CancelToken.h"
#include "async/Task.h"
#include "library/LibraryTypes.h"
#include "model/MediaItem.h"

#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>

namespace pelko {

class LibraryService;

// Imports chosen files one after another and reports every failure in one alert at the end.
// A run stops when the library it imports into is closed or switched; a file already being
// imported by another run is not imported a second time. Main thread.
class VideoImporter : public QObject {
    Q_OBJECT

public:
    using FilmAction = std::function<void(const MediaItem::Ptr &)>;

    VideoImporter(LibraryService &library, LibraryPrompter &prompter, QObject *parent = nullptr);

    // Runs `onFilm` with each imported film before the next file. Gives the films imported.
    Task<QList<MediaItem::Ptr>> importVideoFiles(QList<QUrl> urls, VideoImportMode mode, FilmAction onFilm = {});
    bool isImporting(const QUrl &url) const;

private:
    LibraryService &m_library;
    LibraryPrompter &m_prompter;
    CancelSource m_librarySession; // replaced, and so cancelled, when the library changes
    QSet<QString> m_inFlight;      // standardized paths being imported now
};

} // namespace pelko
