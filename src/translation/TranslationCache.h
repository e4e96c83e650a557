#pragma once

#include "model/SubtitleCue.h"
#include "translation/TranslationConfiguration.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace pelko {

// Translated lines by key. Users hold a shared pointer; no operation reports errors, and
// every one may be called from any thread.
class TranslationCache {
public:
    // One line to keep: its key and its translation.
    struct Entry {
        QString key;
        QString text;
    };

    virtual ~TranslationCache() = default;
    virtual std::optional<QString> cachedText(const QString &key) = 0;
    // Replaces what was stored under `key`.
    virtual void store(const QString &text, const QString &key) = 0;
    // Stores each entry in turn; a cache on disk writes them all at once.
    virtual void storeAll(const QList<Entry> &entries);
};

// Kept for as long as the object lives; safe from any thread.
class InMemoryTranslationCache final : public TranslationCache {
public:
    std::optional<QString> cachedText(const QString &key) override;
    void store(const QString &text, const QString &key) override;

private:
    QMutex m_lock;
    QHash<QString, QString> m_entries;
};

// The key of one line's translation: the model, target language, prompt and line (each but
// the language trimmed), and the context key of a full-context run. The provider, base
// address, reasoning level and headers play no part.
QString translationCacheKey(const QString &text, const TranslationConfiguration &configuration,
                            const std::optional<QString> &contextKey);

// Changes with the title and with any cue text of the track; the channel plays no part.
QString translationContextKey(const std::optional<QString> &title, const QList<SubtitleCue> &cues);

} // namespace pelko
