#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace pelko {

// The one shared network access of the calling thread that never caches: no disk cache, and
// every request made by uncachedRequest() bypasses any cached answer. The LLM clients and
// the stream probe send through it. Created on first use per thread; lives with the thread.
QNetworkAccessManager &uncachedNetworkAccess();
QNetworkRequest uncachedRequest(const QUrl &url);

} // namespace pelko
