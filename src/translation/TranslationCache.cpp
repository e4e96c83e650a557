/*
 * Keeps translated lines in a hash behind a mutex and builds the hashed keys they are filed under;
 * lookup and storing must pass the same settings and context key to meet at the same entry.
 */
#include "translation/TranslationCache.h"

#include "common/Sha256Hex.h"

#include <QStringList>

namespace pelko {
namespace {

// Keeps neighbouring fields apart: joined without it, "ab" and "c" would give the same key as "a"
// and "bc".
const QChar unitSeparator(0x1F);

} // namespace

void TranslationCache::storeAll(const QList<Entry> &entries)
{
    for (const Entry &entry : entries)
        store(entry.text, entry.key);
}

std::optional<QString> InMemoryTranslationCache::cachedText(const QString &key)
{
    QMutexLocker lock(&m_lock);
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

void InMemoryTranslationCache::store(const QString &text, const QString &key)
{
    QMutexLocker lock(&m_lock);
    m_entries.insert(key, text);
}

QString translationCacheKey(const QString &text, const TranslationConfiguration &configuration,
                            const std::optional<QString> &contextKey)
{
    QStringList fields = {
        QStringLiteral("v1"),
        configuration.endpoint.model.trimmed(),
        configuration.targetLanguage,
        configuration.prompt.trimmed(),
        text.trimmed(),
    };
    // Added only when present, so a line translated with full context is filed apart from the same
    // line without it.
    if (contextKey)
        fields.append(*contextKey);
    return sha256Hex(fields.join(unitSeparator));
}

QString translationContextKey(const std::optional<QString> &title, const QList<SubtitleCue> &cues)
{
    QStringList fields;
    fields.reserve(cues.size() + 1);
    fields.append(title.value_or(QString()));
    for (const SubtitleCue &cue : cues)
        fields.append(cue.text);
    return sha256Hex(fields.join(unitSeparator));
}

} // namespace pelko
