#pragma once

#include "async/Task.h"
#include "common/AppError.h"
#include "feedback/FeedbackContext.h"

#include <QByteArray>
#include <QJsonObject>
#include <QUrl>

#include <chrono>

namespace pelko {

// A report that did not go out; its message is shown in the form as is.
class FeedbackFailure : public AppError {
public:
    using AppError::AppError;
};

// Delivers one report as a JSON POST to the feedback server's "/api/feedback", and builds the
// mail link of the fallback. No state; main thread.
namespace FeedbackSender {

// Where reports go. `url` empty means sending is off (in tests, or a build without a server).
struct Endpoint {
    QUrl url;
    std::chrono::milliseconds stallTimeout{20'000}; // no byte moving for this long ends the send
};

// PELKO_FEEDBACK_URL when set (the whole address); otherwise none under PELKO_TESTING=1, else
// the build's server with the path "/api/feedback".
Endpoint configuredEndpoint();
// The mailbox of the fallback (a build setting).
QString supportMailAddress();
// The maker's community chat.
QUrl communityChatURL();

QString appVersion();
QString appBuild();
// The distribution's pretty name ("Debian GNU/Linux 12 (bookworm)").
QString systemVersionText();
// The first interface language ("zh-CN"), or empty.
QString localeText();
// "Pelko <version> (<build>) · <system>".
QString appInfoLine();

// The request body: message, source and app always; email when not empty; context when asked
// for and the context has lines.
QJsonObject requestBody(const QString &message, const QString &email, const FeedbackContext &context,
                        bool includeContext);
// The failure for an HTTP status, or none for 2xx.
std::optional<QString> statusFailure(int status);

// Throws FeedbackFailure with a Chinese text: the transport's failure, "服务器暂时收不到。"
// for a status outside 2xx, "发得太频繁了，请过一分钟再试。" for 429.
Task<> send(Endpoint endpoint, QString message, QString email, FeedbackContext context, bool includeContext);

// The "mailto:" link of the fallback: subject "Pelko <version> · <source>", body the message,
// a blank line, "———" and the trailing lines (the context's when included, then appInfoLine).
QUrl mailURL(const QString &message, const FeedbackContext &context, bool includeContext);

} // namespace FeedbackSender

} // namespace pelko
