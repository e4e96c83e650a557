/*
 * Downloads the sources of a filter list, splices in the files they include and stores the result
 * as one text file. A conditional fetch first asks with the saved validators whether anything
 * changed and, if so, downloads everything again without them. One FetchState, owned by fetch()
 * and passed by pointer through the recursive expansion, collects the validators, the addresses
 * already used and the include count. The record in m_saved follows the stored text, so a download
 * that throws leaves both as they were.
 */
#include "blocker/FilterListFetcher.h"

#include "blocker/BlockerErrors.h"
#include "blocker/BlockerNetwork.h"
#include "common/AtomicWrite.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>

namespace pelko {
namespace {

Q_LOGGING_CATEGORY(lcFetch, "pelko.blocker.fetch")

const QLatin1String includeDirective("!#include ");

QString absoluteString(const QUrl &url) { return url.toString(QUrl::FullyEncoded); }

bool isWebUrl(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// An include stays on the origin of the file that names it: same scheme, host and port, so
// that a list fetched over https cannot pull an include over plain http or from elsewhere.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // An absent port reads as -1, so an address that spells out its scheme's default port does not
    // match one that leaves it out.
    return a.scheme() == b.scheme() && a.host(QUrl::FullyEncoded) == b.host(QUrl::FullyEncoded) &&
           a.port(-1) == b.port(-1);
}

} // namespace

FilterListFetcher::FilterListFetcher(QString folder, SavedLists saved, ProxyProvider proxy, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_saved(std::move(saved)), m_proxy(std::move(proxy))
{
}

QString FilterListFetcher::listFilePath(const QString &id) const
{
    return QDir(m_folder).filePath(id + QStringLiteral(".txt"));
}

bool FilterListFetcher::looksLikeFilterList(const QByteArray &body)
{
    // Only the first 512 bytes are searched, so a web page served with status 200 in place of a
    // list is turned away without decoding its whole body.
    const QString head = QString::fromUtf8(body.first(std::min<qsizetype>(body.size(), 512)));
    return head.startsWith(QLatin1String("[Adblock")) || head.contains(QLatin1String("! Title:"));
}

// Order counts too: the same addresses saved in another order do not match, and fetch() then skips
// the conditional check and downloads.
bool FilterListFetcher::sourcesMatch(const QString &id, const QList<QUrl> &sources) const
{
    const auto entry = m_saved.constFind(id);
    if (entry == m_saved.constEnd() || !entry->sources || entry->sources->size() != sources.size())
        return false;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (entry->sources->at(i) != absoluteString(sources[i]))
            return false;
    }
    return true;
}

void FilterListFetcher::setStatus(const QString &id, const FilterListStatus &status) const
{
    if (m_statusHandler)
        m_statusHandler(id, status);
}

Task<FilterListFetcher::Fetched> FilterListFetcher::fetchURL(QNetworkAccessManager *session, QUrl url,
                                                             std::optional<FilterListValidator> validator,
                                                             qint64 maximumBytes, CancelToken token)
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    if (validator && validator->etag)
        headers.append({"If-None-Match", validator->etag->toLatin1()});
    if (validator && validator->lastModified)
        headers.append({"If-Modified-Since", validator->lastModified->toLatin1()});
    BlockerNetwork::Reply reply = co_await BlockerNetwork::get(*session, url, headers, token, maximumBytes);
    // An empty body is the sign for "not modified"; the callers test for it. Every status other
    // than 200 and 304 throws, which ends the whole fetch.
    if (reply.status == 304)
        co_return Fetched{};
    if (reply.status != 200)
        throw BlockerDownloadError(BlockerDownloadError::Kind::BadServerResponse, url,
                                   QStringLiteral("HTTP %1").arg(reply.status));
    co_return Fetched{std::move(reply.body), FilterListValidator{reply.etag, reply.lastModified}};
}

// The map is taken by value, so the loop keeps its own copy while m_saved may change during a
// wait. It stops at the first address that answers with a body; that body is discarded. Included
// files were saved with their validators, so a change in one of them counts as well.
Task<bool> FilterListFetcher::anythingChanged(QNetworkAccessManager *session, QMap<QString, FilterListValidator> validators,
                                              qint64 maximumBytes, CancelToken token)
{
    for (auto entry = validators.cbegin(); entry != validators.cend(); ++entry) {
        const QUrl url(entry.key(), QUrl::StrictMode);
        if (!isWebUrl(url) || url.isRelative())
            continue;
        const Fetched fetched = co_await fetchURL(session, url, entry.value(), maximumBytes, token);
        if (fetched.body)
            co_return true;
    }
    co_return false;
}

Task<QString> FilterListFetcher::expandIncludes(QString text, QUrl base, FetchState *state, int depth)
{
    // With a maximum depth of 2, a source (depth 0) and its includes (depth 1) are expanded, while
    // the files those name keep their directives as text.
    if (depth >= state->limits.maximumDepth || !text.contains(includeDirective))
        co_return text;
    // Cut at LF only; a CR before it is white space of the reference and goes with the trim.
    QStringList lines = text.split(QLatin1Char('\n'));
    QStringList output;
    output.reserve(lines.size());
    for (QString &line : lines) {
        if (!line.startsWith(includeDirective)) {
            output << std::move(line);
            continue;
        }
        const QString reference = line.sliced(includeDirective.size()).trimmed();
        const QUrl relative(reference, QUrl::StrictMode);
        if (reference.isEmpty() || !relative.isValid()) {
            output << std::move(line);
            continue;
        }
        // References resolve against the file that holds them, not the list's source: "b/x.txt" in
        // "/a/list.txt" becomes "/a/b/x.txt". A directive that is refused stays in the text
        // unchanged.
        const QUrl url = base.resolved(relative);
        if (!isWebUrl(url) || !sameOrigin(url, base)) {
            output << std::move(line);
            continue;
        }
        const QString key = absoluteString(url);
        if (state->included.contains(key))
            continue; // its text is in the list already
        if (state->includeCount >= state->limits.maximumIncludes) {
            output << std::move(line);
            continue;
        }
        // Recorded before the download and the recursion, so files that include each other end
        // after one round, and a file named twice is inserted once, at its first place.
        state->included.insert(key);
        ++state->includeCount;
        const Fetched fetched = co_await fetchURL(state->session, url, std::nullopt, state->limits.maximumBodyBytes,
                                                  state->token);
        if (!fetched.body)
            continue;
        state->validators.insert(key, fetched.validator);
        output << co_await expandIncludes(QString::fromUtf8(*fetched.body), url, state, depth + 1);
    }
    co_return output.join(QLatin1Char('\n'));
}

Task<bool> FilterListFetcher::fetch(QString id, QList<QUrl> sources, bool conditional, CancelToken token)
{
    token.throwIfCancelled();
    QPointer<FilterListFetcher> self(this);
    const Limits limits = m_limits;
    const std::unique_ptr<QNetworkAccessManager> session = BlockerNetwork::makeSession(m_proxy ? m_proxy() : std::nullopt);
    // The object can be destroyed while a download is awaited. This must run after each wait
    // before a member is touched; the session, limits and state are locals of the coroutine and
    // outlive that.
    const auto gone = [&self] {
        if (!self)
            throw CancelledError();
    };

    if (!conditional) {
        setStatus(id, FilterListStatus::downloading(0));
    } else if (const auto entry = m_saved.constFind(id); sourcesMatch(id, sources) && entry->validators &&
                                                           !entry->validators->isEmpty()) {
        const bool changed = co_await anythingChanged(session.get(), *entry->validators, limits.maximumBodyBytes, token);
        gone();
        if (!changed)
            co_return false;
    }

    FetchState state;
    state.session = session.get();
    state.limits = limits;
    state.token = token;
    // The sources count as included from the start, so a source that includes another one does not
    // bring its text in twice.
    for (const QUrl &source : sources)
        state.included.insert(absoluteString(source));
    QString listText;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QUrl &source = sources[i];
        const Fetched fetched = co_await fetchURL(session.get(), source, std::nullopt, limits.maximumBodyBytes, token);
        gone();
        if (!fetched.body)
            throw BlockerDownloadError(BlockerDownloadError::Kind::BadServerResponse, source, QStringLiteral("HTTP 304"));
        if (!looksLikeFilterList(*fetched.body))
            throw BlockerDownloadError(BlockerDownloadError::Kind::CannotParseResponse, source);
        state.validators.insert(absoluteString(source), fetched.validator);
        listText += co_await expandIncludes(QString::fromUtf8(*fetched.body), source, &state, 0);
        gone();
        // Keeps the last line of one source from running into the first line of the next.
        listText += QLatin1Char('\n');
        // Two sources report 0.495 and then 0.99; the rest is left for writing the file, after
        // which the status becomes ready. A conditional fetch reports no progress.
        if (!conditional)
            setStatus(id, FilterListStatus::downloading(double(i + 1) / double(sources.size()) * 0.99));
    }

    QDir().mkpath(m_folder);
    // If this throws, m_saved is not yet touched, so its validators never describe a text that was
    // not stored; otherwise a later check could find "nothing changed" for an outdated file.
    writeFileAtomically(listFilePath(id), listText.toUtf8());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList sourceStrings;
    for (const QUrl &source : sources)
        sourceStrings << absoluteString(source);
    m_saved.insert(id, FilterListSaved{now, sourceStrings, state.validators});
    // A failure here is only logged: the list itself is stored and the record in memory is
    // current, so the fetch still counts as a success.
    try {
        writeFileAtomically(QDir(m_folder).filePath(SavedListsFile::fileName), SavedListsFile::encode(m_saved));
    } catch (const std::exception &error) {
        qCWarning(lcFetch) << "lists.json not written:" << error.what();
    }
    setStatus(id, FilterListStatus::ready(now));
    co_return true;
}

} // namespace pelko
