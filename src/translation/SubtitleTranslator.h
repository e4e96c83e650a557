#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "model/SubtitleCue.h"
#include "translation/ChatMessage.h"
#include "translation/TranslationCache.h"
#include "translation/TranslationConfiguration.h"

#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace pelko {

class ProviderRequestLimiter;

// Translates the cues of one track in numbered JSON batches: cached lines are reused, the
// rest go out at most `configuration.concurrency` batches at a time within the provider's
// request limit, each with the lines before it or a window of the whole transcript as
// context; failed or incomplete replies are tried again after growing pauses. A value built
// for one run; main thread.
struct SubtitleTranslator {
    TranslationConfiguration configuration;
    std::shared_ptr<TranslationCache> cache; // none: no caching at all
    bool reusesCachedLines = true;           // false still stores new translations
    QNetworkAccessManager *session = nullptr; // the uncached session when null
    int maxAttempts = 3;
    ProviderRequestLimiter *limiter = nullptr; // none: no bound shared with other translations
    // The pause after attempt n (not after the last one) is this times 2^n.
    std::chrono::milliseconds retryBaseDelay{1000};

    // What the user should know while the run waits on the service, or an empty text once
    // that no longer holds: the wait a service asked for, or that no reply has come back for
    // `slowAfter`. Main thread, never awaited; none: nobody is told.
    struct Notice {
        QString text;
        bool slow = false; // the service is silent, not asking for a wait
    };
    using NoticeSink = std::function<void(const Notice &)>;
    NoticeSink notice;
    std::chrono::milliseconds slowAfter{std::chrono::seconds(30)};
    // A service's "Retry-After" is honoured up to this wait, in place of the growing pause.
    std::chrono::milliseconds retryAfterCeiling{std::chrono::minutes(2)};

    // (lines done, lines in total); always called on the main thread, never awaited.
    using Progress = std::function<void(int done, int total)>;

    // What a run made of the track.
    struct Outcome {
        // Same length, order, ids and times as the input; each text translated where a
        // translation came back, else the source text.
        QList<SubtitleCue> cues;
        // Lines without a translation from a reply whole around them, even after they were
        // asked for again on their own, in list order; they keep their source text and are
        // not cached.
        QList<qint64> untranslatedIDs;
    };

    // Lines a reply leaves out are asked for again in a batch of their own, and those still
    // missing then one at a time. Fails with the first failing batch's error (the others are
    // cancelled), or CancelledError.
    Task<Outcome> translate(QList<SubtitleCue> cues, std::optional<QString> title,
                                       std::optional<QString> channel, Progress progress,
                                       CancelToken token = {}) const;

    // The id-to-text map one batch obtained: only ids of the batch, only non-empty texts, and
    // none of a line next to one the reply left out. A reply that translates some lines ends
    // the batch at once; one that translates none, or gives a line twice, is tried again, and
    // accepted empty on the last attempt.
    Task<QMap<qint64, QString>> requestWithRetry(QList<SubtitleCue> batch, QList<ChatMessage> messages,
                                                 CancelToken token = {}) const;

    // The pieces of the requests, public so that their exact texts can be checked.
    QString systemPrompt() const;
    // The built-in prompt, used whenever the user's prompt is only white space.
    static const QString &defaultPrompt();
    static QString systemPrompt(const QString &prompt, const QString &targetLanguage);
    static QString batchPrompt(const QList<SubtitleCue> &batch);
    QList<ChatMessage> previousLinesBlock(const QList<SubtitleCue> &batch,
                                             const QList<SubtitleCue> &previous) const;
    QList<ChatMessage> fullContextMessages(const QList<SubtitleCue> &batch, const QList<SubtitleCue> &window,
                                           const std::optional<QString> &title,
                                           const std::optional<QString> &channel) const;
    static QString contextBlock(const std::optional<QString> &title, const std::optional<QString> &channel,
                                const QList<SubtitleCue> &window);
    // The positions [lo, hi) of the transcript sent as context with the span [first, end),
    // given every cue's cost (see cueCost).
    static std::pair<qsizetype, qsizetype> transcriptWindow(const QList<int> &costs, qsizetype first,
                                                            qsizetype end);
    // User-perceived characters of the text plus 8.
    static int cueCost(const SubtitleCue &cue);

    static constexpr int contextBudget = 60000;
};

} // namespace pelko
