#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "translation/ChatMessage.h"
#include "translation/LLMEndpoint.h"
#include "translation/LLMProviderPreset.h"

#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace pelko {

// Sends one chat request to one endpoint in its provider's wire format and gives back the
// reply text. Keeps no state and never retries; failures are LLMClientError, LLMNetworkError,
// LLMReplyError or CancelledError. Main thread (the session lives there).
struct LLMClient {
    LLMEndpoint endpoint;
    QNetworkAccessManager *session = nullptr; // the uncached session when null

    // The reply text, never empty.
    Task<QString> complete(QList<ChatMessage> messages, double temperature, CancelToken token = {}) const;
    // A short greeting in `language`, to show that the endpoint answers.
    Task<QString> testConnection(QString language, CancelToken token = {}) const;
    // The unique model identifiers the endpoint serves, in file-browser order; maybe empty.
    Task<QStringList> listModels(CancelToken token = {}) const;

    struct PreparedRequest {
        QNetworkRequest request;
        QByteArray body;
    };

    // The pieces of a request, public so that their exact wire form can be checked.
    static PreparedRequest makeRequest(const LLMEndpoint &endpoint, const QList<ChatMessage> &messages,
                                       double temperature);
    static QNetworkRequest baseRequest(const QUrl &address, const LLMEndpoint &endpoint);
    static QUrl modelListAddress(const LLMEndpoint &endpoint);
    // The reply text found in a response object, think blocks removed; no value when absent.
    static std::optional<QString> replyText(const QJsonObject &object, LLMAPIFormat format);
    static QString stripThinkBlocks(const QString &text);
    // The model identifiers of a model-list response object, unsorted.
    static QStringList modelIDs(const QJsonObject &object, LLMAPIFormat format);
    // Unique, ordered as a file browser orders names (case ignored, digits by value).
    static QStringList sortedUnique(QStringList ids);

    // The product's home page, sent to OpenRouter.
    static const char *homePage;
};

} // namespace pelko
