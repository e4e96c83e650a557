/*
 * Builds one feedback report and sends it as a JSON POST, or packs the message into a mail link
 * for the fallback. The endpoint comes from the environment or the build settings; send() refuses
 * an empty one, has requestBody() build the payload, posts it and waits under a stall timer. The
 * outcome is read in a fixed order: the HTTP status through statusFailure(), then the transport
 * error through transportFailure(). Failures leave send() as FeedbackFailure carrying a translated
 * text for the form.
 */
#include "feedback/FeedbackSender.h"

#include "platform/PlatformInfo.h"

#include "process/UncachedNetwork.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace pelko::FeedbackSender {

namespace {

QString feedbackText(const char *text) { return QCoreApplication::translate("Feedback", text); }

QString transportFailure(QNetworkReply::NetworkError error, bool stalled)
{
    // The stall is tested first because the watchdog ends the request with abort(), which Qt
    // reports as OperationCanceledError; the switch alone would call it a cancelled send.
    if (stalled)
        return feedbackText("服务器一直没有回应。");
    switch (error) {
    case QNetworkReply::HostNotFoundError: return feedbackText("找不到反馈服务器，请检查网络。");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError: return feedbackText("连不上反馈服务器。");
    case QNetworkReply::TimeoutError: return feedbackText("连接超时了。");
    case QNetworkReply::OperationCanceledError: return feedbackText("发送被取消了。");
    case QNetworkReply::SslHandshakeFailedError: return feedbackText("和反馈服务器的安全连接没有建立起来。");
    default: return feedbackText("网络出错了，请检查网络。");
    }
}

} // namespace

Endpoint configuredEndpoint()
{
    // The override wins even under PELKO_TESTING=1 and is used as it stands, with no path
    // appended.
    const QString override = qEnvironmentVariable("PELKO_FEEDBACK_URL");
    if (!override.isEmpty())
        return {QUrl(override)};
    if (qEnvironmentVariable("PELKO_TESTING") == QLatin1String("1"))
        return {};
    QString server = QStringLiteral(PELKO_FEEDBACK_SERVER_DEFAULT);
    if (server.isEmpty())
        return {};
    // A server ending in "host//" loses both slashes, so the result ends in "host/api/feedback"
    // without a doubled slash.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return {QUrl(server + QStringLiteral("/api/feedback"))};
}

QString supportMailAddress() { return QStringLiteral(PELKO_SUPPORT_MAIL_DEFAULT); }
QUrl communityChatURL() { return QUrl(QStringLiteral("https://discord.gg/pelko")); }
QString appVersion() { return QStringLiteral(PELKO_APP_VERSION); }
QString appBuild() { return QStringLiteral(PELKO_APP_BUILD); }
QString systemVersionText() { return platform::operatingSystemName(); }

QString localeText()
{
    const QStringList languages = QLocale().uiLanguages();
    return languages.isEmpty() ? QString() : languages.first();
}

QString appInfoLine()
{
    return QStringLiteral("Pelko %1 (%2) · %3").arg(appVersion(), appBuild(), systemVersionText());
}

QJsonObject requestBody(const QString &message, const QString &email, const FeedbackContext &context,
                        bool includeContext)
{
    QJsonObject body{
        {"message", message},
        {"source", context.sourceText()},
        {"app", QJsonObject{{"version", appVersion()}, {"build", appBuild()},
                            {"os", systemVersionText()}, {"locale", localeText()}}},
    };
    if (!email.isEmpty())
        body.insert(QStringLiteral("email"), email);
    if (includeContext && !context.lines.isEmpty())
        body.insert(QStringLiteral("context"), QJsonArray::fromStringList(context.lines));
    return body;
}

std::optional<QString> statusFailure(int status)
{
    // 204 gives no failure; 302 falls through to the general text, as does the 0 that send()
    // passes for an answer without a status.
    if (status >= 200 && status <= 299)
        return std::nullopt;
    if (status == 429)
        return feedbackText("发得太频繁了，请过一分钟再试。");
    return feedbackText("服务器暂时收不到。");
}

// The arguments are taken by value, so the coroutine owns them and they outlive the caller's
// variables across the co_await.
Task<> send(Endpoint endpoint, QString message, QString email, FeedbackContext context, bool includeContext)
{
    if (!endpoint.url.isValid() || endpoint.url.isEmpty())
        throw FeedbackFailure(feedbackText("这个版本没有配置反馈服务器，可以改用邮件发送。"), QStringLiteral("not_configured"));
    QNetworkRequest request = uncachedRequest(endpoint.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Redirects are not followed: a 302 comes back as the status and counts as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray body = QJsonDocument(requestBody(message, email, context, includeContext)).toJson(QJsonDocument::Compact);

    QNetworkReply *reply = uncachedNetworkAccess().post(request, body);
    // Frees the reply on return and on throw alike; deleteLater() leaves the deletion to the event
    // loop, since the coroutine may be resumed from within the reply's own signal. The watchdog is
    // the reply's child and goes with it.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    // A server that takes the request and then says nothing ends the send after the stall
    // timeout; every byte that moves starts it again.
    auto stalled = std::make_shared<bool>(false);
    auto *watchdog = new QTimer(reply);
    watchdog->setSingleShot(true);
    watchdog->setInterval(endpoint.stallTimeout);
    // The flag is set before abort(), because abort() emits finished() and the waiting coroutine
    // may read the flag right then.
    QObject::connect(watchdog, &QTimer::timeout, reply, [reply, stalled] {
        *stalled = true;
        reply->abort();
    });
    const auto moved = [watchdog] { watchdog->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, watchdog, moved);
    QObject::connect(reply, &QNetworkReply::downloadProgress, watchdog, moved);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, watchdog, moved);
    // Covers the time before the first signal, so a connection that never moves a byte also times
    // out.
    watchdog->start();

    co_await qCoro(reply).waitForFinished();
    watchdog->stop();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status decides before reply->error() is looked at, since Qt sets an error for 4xx and 5xx
    // answers too: 429 then gets its own text and the code "http_429", not "network".
    if (status.isValid()) {
        if (const auto failure = statusFailure(status.toInt()))
            throw FeedbackFailure(*failure, QStringLiteral("http_%1").arg(status.toInt()));
        co_return;
    }
    if (*stalled || reply->error() != QNetworkReply::NoError)
        throw FeedbackFailure(transportFailure(reply->error(), *stalled), QStringLiteral("network"), reply->errorString());
    throw FeedbackFailure(*statusFailure(0)); // an answer that is not HTTP
}

QUrl mailURL(const QString &message, const FeedbackContext &context, bool includeContext)
{
    // appInfoLine() closes the body even when the context is left out.
    QStringList trailing = includeContext ? context.lines : QStringList();
    trailing << appInfoLine();
    const QString body = message + QStringLiteral("\n\n———\n") + trailing.join(QLatin1Char('\n'));
    const QString subject = QStringLiteral("Pelko %1 · %2").arg(appVersion(), context.sourceText());
    // Every component encoded on its own, so "&", "=", "+", "#" and "%" in the message stay text.
    QByteArray link = "mailto:" + QUrl::toPercentEncoding(supportMailAddress(), "@");
    link += "?subject=" + QUrl::toPercentEncoding(subject);
    link += "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

} // namespace pelko::FeedbackSender
