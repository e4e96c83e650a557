// Carrying out a URL-scheme request against the open library.
#include "shell/URLScheme.h"

#include "library/LibraryService.h"
#include "shell/MediaFileFilter.h"

#include <QFileInfo>

namespace pelko::URLScheme {

Task<MediaItem::Ptr> handle(Request request, LibraryService &library, LinkImporter importLinked)
{
    if (const auto *film = std::get_if<OpenFilm>(&request))
        co_return library.item(film->id);

    const QUrl file = std::get<OpenFile>(request).file;
    const QString path = file.toLocalFile();
    for (const MediaItem::Ptr &item : library.items()) {
        if (item->linkedVideoPath() == path)
            co_return item;
    }
    if (!isSupportedMediaURL(file))
        co_return MediaItem::Ptr();
    // A link from another program must not name a folder, a device or a missing file.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        co_return MediaItem::Ptr();
    co_return co_await importLinked(file);
}

} // namespace pelko::URLScheme
