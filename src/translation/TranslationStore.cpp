/*
 * Keeps strings in an LMDB file as UTF-8 bytes: text is encoded on the way in and decoded on the
 * way out, and the LmdbStore each instance owns does the rest.
 */
#include "translation/TranslationStore.h"

#include <QDir>
#include <QFileInfo>

namespace pelko {

std::unique_ptr<TranslationStore> TranslationStore::open(const QString &folder, const QString &fileName,
                                                         size_t mapSize)
{
    auto store = LmdbStore::open(QDir(folder).filePath(fileName), {LmdbStore::Layout::File, 0600, mapSize});
    if (!store)
        return nullptr;
    // The constructor is private, out of std::make_unique's reach, hence the plain new, wrapped at
    // once.
    return std::unique_ptr<TranslationStore>(new TranslationStore(std::move(store)));
}

std::optional<QString> TranslationStore::string(const QString &key) const
{
    const std::optional<QByteArray> bytes = m_store->value(key);
    // No bytes gives nullopt, which a caller can tell from an empty string.
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

bool TranslationStore::setString(const QString &key, const QString &value)
{
    return m_store->setValue(key, value.toUtf8());
}

bool TranslationStore::setStrings(const QList<std::pair<QString, QString>> &pairs)
{
    QList<std::pair<QString, QByteArray>> encoded;
    encoded.reserve(pairs.size());
    for (const auto &[key, value] : pairs)
        encoded.append({key, value.toUtf8()});
    return m_store->setValues(encoded);
}

qint64 TranslationStore::sizeInBytes() const
{
    return QFileInfo(filePath()).size();
}

} // namespace pelko
