#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <QByteArray>
#include <QNetworkRequest>

class QNetworkAccessManager;

namespace pelko::LLMNetwork {

// The program's one connection object for LLM requests and model lists: made on first use
// on the main thread, with no cache, and never replaced. Main thread only.
QNetworkAccessManager *uncachedSession();

// Marks a request so that nothing is read from or written to a cache.
void makeUncached(QNetworkRequest &request);

// Performs a GET (empty `body`, `post` false) or POST and gives the body of a 2xx answer.
// Other statuses throw LLMClientError::http with the whole body; no answer at all throws
// LLMNetworkError; cancelling `token` aborts the reply and throws CancelledError.
Task<QByteArray> send(QNetworkAccessManager *session, QNetworkRequest request, bool post,
                      QByteArray body, CancelToken token);

} // namespace pelko::LLMNetwork
