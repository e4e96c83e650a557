/*
 * Gets a small picture of a video in one of two ways: a size-limited download of an image, or a
 * run of FFmpeg that writes one frame to a file. For the frame, the address and header values are
 * checked while the argument list is built, so an unacceptable one stops the work before a process
 * starts. FFmpeg's output lines pass through a shared parser that keeps the duration, and the
 * picture is read back from the work folder. Ordinary failures give an empty or partial result,
 * while a cancellation raised during the run is passed on to the caller.
 */
#include "browser/VideoPreviewer.h"

#include "common/Logging.h"
#include "online/ProxyConfiguration.h"
#include "platform/BoundedReplyBody.h"
#include "platform/TemporaryWorkFolder.h"
#include "process/ProcessRunner.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoroNetworkReply>

#include <cmath>
#include <memory>

namespace pelko::VideoPreviewer {

void DurationLine::consume(ProcessStream stream, const QString &line)
{
    // Once a duration is found, later lines are ignored; a line that does not parse leaves the
    // field empty, so a later one can still fill it.
    if (stream != ProcessStream::StandardError || found)
        return;
    found = parse(line);
}

std::optional<double> DurationLine::parse(const QString &line)
{
    static const QString marker = QStringLiteral("Duration: ");
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    QString time = line.mid(at + marker.size());
    if (const qsizetype comma = time.indexOf(QLatin1Char(',')); comma >= 0)
        time.truncate(comma);
    // Exactly three pieces are needed, so "N/A" stops here with one. "01:02:03.5" gives 3600 + 2 ×
    // 60 + 3.5 = 3723.5 seconds.
    const QStringList pieces = time.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    constexpr double scales[] = {3600, 60, 1};
    double total = 0;
    for (qsizetype i = 0; i < 3; ++i) {
        bool ok = false;
        const double value = pieces[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < 0)
            return std::nullopt;
        total += value * scales[i];
    }
    return total;
}

bool isWebAddress(const QUrl &url)
{
    // The host must be there too: a URL can be valid with an http scheme and still name no server.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool isSafeHeaderValue(const QString &value)
{
    // Refuses the control characters below 0x20, carriage return and line feed among them, and
    // 0x7f. An empty value passes.
    return std::none_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

std::optional<QStringList> frameArguments(const QString &address, const std::optional<QString> &referer,
                                          const std::optional<QString> &cookie, const QString &userAgent,
                                          const QString &output)
{
    // StrictMode makes a malformed address invalid instead of letting QUrl repair it, which
    // matters because FFmpeg gets the original string, not the parsed URL.
    if (!isWebAddress(QUrl(address, QUrl::StrictMode)) || !isSafeHeaderValue(address) || !isSafeHeaderValue(userAgent))
        return std::nullopt;
    // FFmpeg takes all extra headers as one string, so each must end with its own CRLF. One bad
    // value refuses the whole command instead of dropping that header.
    QString headers;
    if (referer) {
        if (!isSafeHeaderValue(*referer))
            return std::nullopt;
        headers += QStringLiteral("Referer: ") + *referer + QStringLiteral("\r\n");
    }
    if (cookie) {
        if (!isSafeHeaderValue(*cookie))
            return std::nullopt;
        headers += QStringLiteral("Cookie: ") + *cookie + QStringLiteral("\r\n");
    }
    // Options ahead of -i apply to the input, so the user agent, headers, protocols, timeout and
    // seek must stay before it. The timeout is in microseconds: 10 seconds. The frame is scaled
    // until it covers 128 × 72 and then cropped around its centre: 640 × 480 becomes 128 × 96 and
    // loses 12 rows at the top and 12 at the bottom.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
                          QStringLiteral("-user_agent"), userAgent};
    if (!headers.isEmpty())
        arguments << QStringLiteral("-headers") << headers;
    // A page's playlist may name any protocol; only the web ones are opened.
    arguments << QStringLiteral("-protocol_whitelist") << QStringLiteral("http,https,tcp,tls,crypto")
              << QStringLiteral("-rw_timeout") << QStringLiteral("10000000") << QStringLiteral("-ss") << QStringLiteral("2")
              << QStringLiteral("-i") << address << QStringLiteral("-frames:v") << QStringLiteral("1")
              << QStringLiteral("-vf") << QStringLiteral("scale=128:72:force_original_aspect_ratio=increase,crop=128:72")
              << QStringLiteral("-q:v") << QStringLiteral("4") << output;
    return arguments;
}

Task<std::optional<QByteArray>> fetchImage(QString address, std::optional<QString> proxy)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebAddress(url))
        co_return std::nullopt;
    // Declared before the reply so that it is destroyed after it.
    QNetworkAccessManager network;
    network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (proxy) {
        if (const std::optional<QNetworkProxy> configured = proxyConfiguration(*proxy))
            network.setProxy(*configured);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(15000);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    // The limit is attached before the first wait, so it is in place while the body arrives.
    const std::shared_ptr<BoundedReplyBody> body = BoundedReplyBody::follow(reply.get(), largestImageBytes);
    co_await qCoro(reply.get()).waitForFinished();
    if (reply->error() != QNetworkReply::NoError || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    QByteArray image = body->take(reply.get());
    if (body->isTooLarge())
        co_return std::nullopt;
    co_return image;
}

Task<Result> preview(QString address, std::optional<QString> referer, std::optional<QString> cookie, QString userAgent,
                     std::optional<QString> proxy, QString ffmpeg, CancelToken token)
{
    // The folder lives as long as the coroutine, so the picture has to be in memory before the
    // function returns.
    std::unique_ptr<TemporaryWorkFolder> folder;
    try {
        folder = std::make_unique<TemporaryWorkFolder>();
    } catch (const std::exception &error) {
        qCInfo(lcBrowser).noquote() << "no preview without a work folder:" << errorDetail(error);
        co_return Result{};
    }
    const QString output = folder->file(QStringLiteral("preview.jpg"));
    const std::optional<QStringList> arguments = frameArguments(address, referer, cookie, userAgent, output);
    if (!arguments)
        co_return Result{};
    // Shared with the line callback, which is moved into the process run along with the options;
    // the result can still read the duration after the run has ended.
    auto duration = std::make_shared<DurationLine>();
    ProcessOptions options;
    options.arguments = *arguments;
    options.commandName = QStringLiteral("ffmpeg");
    if (proxy && proxy->startsWith(QLatin1String("http")) && isSafeHeaderValue(*proxy))
        options.environment.insert(QStringLiteral("http_proxy"), *proxy);
    options.onLine = [duration](ProcessStream stream, const QString &line) { duration->consume(stream, line); };
    // A token cancelled before this point skips FFmpeg and gives an empty result without throwing.
    if (!token.isCancelled()) {
        try {
            co_await ProcessRunner::run(ffmpeg, std::move(options), token);
        } catch (const CancelledError &) {
            throw;
        } catch (const std::exception &error) {
            // Not the end: the duration may have been printed before the failure, so the code
            // below still collects what there is.
            qCDebug(lcBrowser).noquote() << "FFmpeg made no preview:" << errorDetail(error);
        }
    }
    Result result;
    QFile picture(output);
    if (picture.open(QIODevice::ReadOnly))
        result.image = picture.readAll();
    result.duration = duration->found;
    co_return result;
}

} // namespace pelko::VideoPreviewer
