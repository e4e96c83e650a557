// Carrying out a URL-scheme request against the open library.
#include "shell/URLScheme.h"

#include "library/LibraryService.h"

#include "common/AppError.h"

#include <QCoreApplication>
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
    // A missing file is said to be missing. What the file is, whatever its name: the import
    // decides by what the probe finds, and refuses a folder, a pipe or a device with its reason.
    const QFileInfo info(path);
    if (!info.exists())
        throw AppError(QCoreApplication::translate("App", "找不到文件“%1”。").arg(path), QStringLiteral("file_missing"));
    co_return co_await importLinked(file);
}

} // namespace pelko::URLScheme
