#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <QDateTime>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace pelko::LLMNetwork {

// The program's one connection object for LLM requests and model lists: made on first use
// on the main thread, with no cache, and never replaced. Main thread only.
QNetworkAccessManager *uncachedSession();

// Marks a request so that nothing is read from or written to a cache.
void makeUncached(QNetworkRequest &request);

// What one request may take. A server can send without end or drip a byte at a time; the
// reply is cut off past either limit.
struct SendLimits {
    qint64 maximumBytes = 8 * 1024 * 1024;
    std::chrono::milliseconds deadline{std::chrono::minutes(10)}; // from the request to its last byte
};

// The wait a "Retry-After" header asks for, in whole seconds from `now`: a number of seconds
// or an HTTP date; none when the header is absent or unreadable.
std::optional<std::chrono::seconds> retryAfter(const QByteArray &header, const QDateTime &now);

// Performs a GET (empty `body`, `post` false) or POST and gives the body of a 2xx answer.
// Other statuses throw LLMClientError::http with the whole body and the asked wait; no answer at all throws
// LLMNetworkError; a body past `limits.maximumBytes` or unfinished at the deadline throws
// LLMClientError::replyTooLarge or deadlineExceeded; cancelling `token` aborts the reply and
// throws CancelledError.
Task<QByteArray> send(QNetworkAccessManager *session, QNetworkRequest request, bool post,
                      QByteArray body, CancelToken token, SendLimits limits = {});

} // namespace pelko::LLMNetwork
