#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "blocker/FilterListSaved.h"
#include "blocker/FilterListStatus.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pelko {

// Downloads one list of the catalogue from its sources, expands its "!#include " lines, writes
// the list file (id + ".txt") and "lists.json" in `folder`, and keeps `saved` up to date. A
// conditional fetch first asks every stored validator and downloads only when a file changed.
// Main thread; a fetch gives the thread up only while a request is in flight. A failed fetch
// writes nothing, so the previous list file and entry survive any failure.
class FilterListFetcher : public QObject {
    Q_OBJECT
public:
    using StatusHandler = std::function<void(const QString &id, const FilterListStatus &status)>;
    using ProxyProvider = std::function<std::optional<QString>()>;

    struct Limits {
        qint64 maximumBodyBytes = 32 * 1024 * 1024; // each source and each include
        int maximumDepth = 3;                       // levels of included files
        int maximumIncludes = 50;                   // included files fetched per fetch
    };

    // A fresh reply: its body and validators. Not modified: `body` is absent.
    struct Fetched {
        std::optional<QByteArray> body;
        FilterListValidator validator;
    };

    FilterListFetcher(QString folder, SavedLists saved, ProxyProvider proxy = {}, QObject *parent = nullptr);

    void setStatusHandler(StatusHandler handler) { m_statusHandler = std::move(handler); }
    void setLimits(Limits limits) { m_limits = limits; }
    const SavedLists &saved() const { return m_saved; }
    const QString &folder() const { return m_folder; }
    QString listFilePath(const QString &id) const;

    // True when the list file and its entry were written anew, false when a conditional fetch
    // found nothing changed. Throws NetworkError, BlockerDownloadError, FileSystemError or
    // CancelledError.
    Task<bool> fetch(QString id, QList<QUrl> sources, bool conditional, CancelToken token = {});

    // The saved entry's sources are exactly the absolute strings of `sources`, in order.
    bool sourcesMatch(const QString &id, const QList<QUrl> &sources) const;

    // The first 512 bytes begin with "[Adblock" or contain "! Title:".
    static bool looksLikeFilterList(const QByteArray &body);

private:
    // What one fetch carries through its requests; it outlives nothing but the fetch.
    struct FetchState {
        QNetworkAccessManager *session = nullptr;
        QMap<QString, FilterListValidator> validators;
        QSet<QString> included; // URLs already fetched in this fetch: the sources and includes
        int includeCount = 0;
        Limits limits;
        CancelToken token;
    };

    static Task<Fetched> fetchURL(QNetworkAccessManager *session, QUrl url, std::optional<FilterListValidator> validator,
                                  qint64 maximumBytes, CancelToken token);
    static Task<QString> expandIncludes(QString text, QUrl base, FetchState *state, int depth);
    static Task<bool> anythingChanged(QNetworkAccessManager *session, QMap<QString, FilterListValidator> validators,
                                      qint64 maximumBytes, CancelToken token);
    void setStatus(const QString &id, const FilterListStatus &status) const;

    QString m_folder;
    SavedLists m_saved;
    ProxyProvider m_proxy;
    StatusHandler m_statusHandler;
    Limits m_limits;
};

} // namespace pelko
