/*
 * Opens the LMDB environment behind the thumbnail store with a 64 MiB map and passes its ownership
 * on.
 */
#include "library/ThumbnailStore.h"

namespace pelko {

std::unique_ptr<ThumbnailStore> ThumbnailStore::open(const QString &folder)
{
    auto store = LmdbStore::open(folder, {LmdbStore::Layout::Folder, 0644, size_t(64) << 20});
    if (!store)
        return nullptr;
    return std::unique_ptr<ThumbnailStore>(new ThumbnailStore(std::move(store)));
}

} // namespace pelko
