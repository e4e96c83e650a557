#include "process/FileDownloader.h"

#include "async/Sleep.h"
#include "common/FileSystemError.h"
#include "process/DownloadErrors.h"
#include "async/Latch.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <coroutine>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko {
namespace {

// The server's partial answer does not continue the staging file; never leaves this file.
struct RestartRequired {};

QString validatorPath(const QString &destination)
{
    return FileDownloader::partialPath(destination) + QStringLiteral(".validator");
}

// The ETag (strong ones only: If-Range refuses weak ones) or else the Last-Modified of the
// response that started the staging file.
QByteArray validatorOf(const QNetworkReply &reply)
{
    const QByteArray etag = reply.rawHeader("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return reply.rawHeader("Last-Modified").trimmed();
}

QByteArray readValidator(const QString &destination)
{
    QFile file(validatorPath(destination));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

void storeValidator(const QString &destination, const QByteArray &validator)
{
    if (validator.isEmpty()) {
        QFile::remove(validatorPath(destination));
        return;
    }
    QSaveFile file(validatorPath(destination));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(validator);
        file.commit();
    }
}

struct ContentRange {
    std::int64_t first = 0;
    std::optional<std::int64_t> total;
};

// "bytes 5-9/10", "bytes 5-9/*", "bytes */10" (first byte absent)
std::optional<ContentRange> parseContentRange(const QByteArray &header, bool requireFirst)
{
    const QList<QByteArray> pieces = header.simplified().split(' ');
    if (header.trimmed().isEmpty() || pieces.isEmpty())
        return std::nullopt;
    const QList<QByteArray> parts = pieces.last().split('/');
    ContentRange range;
    const QByteArray span = parts.value(0);
    if (span != "*" || requireFirst) {
        bool ok = false;
        range.first = span.split('-').value(0).toLongLong(&ok);
        if (!ok || span.split('-').value(0).isEmpty())
            return std::nullopt;
    }
    if (parts.size() > 1) {
        bool ok = false;
        const std::int64_t total = parts.at(1).toLongLong(&ok);
        if (ok)
            range.total = total;
    }
    return range;
}

NetworkError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return NetworkError::Kind::ConnectionLost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return NetworkError::Kind::TimedOut;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return NetworkError::Kind::HostNotFound;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return NetworkError::Kind::CannotConnect;
    case QNetworkReply::SslHandshakeFailedError:
        return NetworkError::Kind::SecureConnectionFailed;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return NetworkError::Kind::TemporaryFailure;
    default:
        return NetworkError::Kind::Refused;
    }
}

// One attempt. Everything lives on the thread that runs the download; the cancellation
// callback only posts an abort to the reply.
struct Attempt {
    QUrl url;
    QString destination;
    QString partial;
    DownloadProgress progress;

    QFile file;
    std::int64_t offset = 0;
    std::int64_t received = 0;
    std::int64_t expected = 0;
    bool responseHandled = false;
    bool alreadyComplete = false;
    // This attempt asks whether a body that ended with its connection was whole.
    bool confirming = false;
    // The body's end is only where the connection ended: HTTP/1 without a length or chunks,
    // where a reset reads as a clean end.
    bool endsWithConnection = false;
    bool abortedByUs = false;
    bool cancelledByToken = false;
    std::exception_ptr failure;
    bool restartRequired = false;
    QByteArray storedValidator;
    QElapsedTimer sinceReport;

    Latch finished;

    // Aborting from inside the reply's own signal makes it report a second error; the abort
    // waits for the event loop, and nothing more is written meanwhile.
    void refuse(QNetworkReply *reply)
    {
        abortedByUs = true;
        QMetaObject::invokeMethod(reply, [reply] {
            if (reply->isRunning())
                reply->abort();
        }, Qt::QueuedConnection);
    }

    // Opened without following a link and without waiting on a FIFO: the staging name is the
    // program's own, but what stands there may not be.
    void openPartial(bool truncate)
    {
        const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
        const int fd = ::open(QFile::encodeName(partial).constData(), flags, 0644);
        struct stat facts {};
        const bool opened = fd >= 0;
        if (!opened && errno != ELOOP && errno != ENXIO && errno != EISDIR && errno != EWOULDBLOCK)
            throw FileSystemError::cannotWrite(partial, QString::fromLocal8Bit(std::strerror(errno)));
        if (!opened || ::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
            if (opened)
                ::close(fd);
            throw FileSystemError::cannotWrite(partial, QStringLiteral("下载暂存处不是普通文件，请移走它后再试"));
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const QIODevice::OpenMode mode = truncate ? QIODevice::WriteOnly | QIODevice::Truncate
                                                  : QIODevice::WriteOnly | QIODevice::Append;
        file.setFileName(partial);
        if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw FileSystemError::cannotWrite(partial, file.errorString());
        }
    }

    void handleResponse(QNetworkReply *reply)
    {
        if (responseHandled)
            return;
        responseHandled = true;
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusValue.isValid())
            return; // transport failure; finished() reports it
        const int status = statusValue.toInt();
        const std::int64_t length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        try {
            if (status == 200 && confirming) {
                // A server that does not resume cannot say more: the staged body is taken as it is.
                alreadyComplete = true;
                refuse(reply);
            } else if (status == 200) {
                openPartial(true);
                received = 0;
                expected = length >= 1 ? length : 0;
                endsWithConnection = !reply->hasRawHeader("Content-Length")
                                     && !reply->rawHeader("Transfer-Encoding").toLower().contains("chunked")
                                     && !reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
                storeValidator(destination, validatorOf(*reply));
            } else if (status == 416 && offset > 0) {
                // Complete only when the server's total is exactly what is staged.
                const auto range = parseContentRange(reply->rawHeader("Content-Range"), false);
                if (range && range->total && *range->total == offset)
                    alreadyComplete = true;
                else
                    restartRequired = true;
                refuse(reply);
            } else if (status == 206) {
                const auto range = parseContentRange(reply->rawHeader("Content-Range"), true);
                const QByteArray validator = validatorOf(*reply);
                const bool changed = !storedValidator.isEmpty() && !validator.isEmpty() && validator != storedValidator;
                if (!range || range->first != offset || changed) {
                    restartRequired = true;
                    refuse(reply);
                    return;
                }
                const std::int64_t total = range->total ? *range->total : (length >= 1 ? offset + length : offset);
                openPartial(false);
                expected = total;
            } else {
                failure = std::make_exception_ptr(HttpStatusError(status, url));
                refuse(reply);
            }
        } catch (...) {
            failure = std::current_exception();
            refuse(reply);
        }
    }

    // Called from the reply's signals: nothing may escape, an allocation failure included.
    void receiveData(QNetworkReply *reply)
    {
        try {
            receiveDataOrThrow(reply);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            refuse(reply);
        }
    }

    void receiveDataOrThrow(QNetworkReply *reply)
    {
        handleResponse(reply);
        if (failure || restartRequired || alreadyComplete)
            return;
        // In pieces of a bounded size, straight to the staging file.
        qint64 got = 0;
        char buffer[65536];
        while (reply->bytesAvailable() > 0) {
            const qint64 n = reply->read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            if (file.isOpen() && file.write(buffer, n) != n) {
                failure = std::make_exception_ptr(FileSystemError::cannotWrite(partial, file.errorString()));
                refuse(reply);
                return;
            }
            got += n;
        }
        if (got == 0)
            return;
        received += got;
        if (!sinceReport.isValid() || sinceReport.elapsed() > 200) {
            sinceReport.restart();
            if (progress)
                progress(received, expected);
        }
    }

    // Moves the complete staging file into place.
    void finish()
    {
        file.close();
        if (QFileInfo::exists(destination) && !QFile::remove(destination))
            throw FileSystemError::cannotRemove(destination);
        if (!QFile::rename(partial, destination))
            throw FileSystemError::cannotMove(partial, destination);
        QFile::remove(validatorPath(destination));
        if (progress)
            progress(received, std::max(expected, received));
    }
};

// True once the destination is in place; false when the body ended with its connection and
// the staging file waits for a confirming attempt.
Task<bool> runAttempt(QUrl url, QString destination, DownloadProgress progress, CancelToken token, DownloadOptions options,
                      bool confirming)
{
    token.throwIfCancelled();
    const QString folder = QFileInfo(destination).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileSystemError::cannotCreateFolder(folder);

    auto attempt = std::make_shared<Attempt>();
    attempt->url = url;
    attempt->destination = destination;
    attempt->partial = FileDownloader::partialPath(destination);
    attempt->progress = std::move(progress);
    attempt->offset = FileDownloader::partialSize(destination).value_or(0);
    attempt->received = attempt->offset;
    attempt->confirming = confirming;

    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(options.requestTimeout.count()));
    // Byte offsets must be those of the resource itself, never of a compressed transfer.
    request.setRawHeader("Accept-Encoding", "identity");
    if (attempt->offset > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(attempt->offset) + '-');
        attempt->storedValidator = readValidator(destination);
        if (!attempt->storedValidator.isEmpty())
            request.setRawHeader("If-Range", attempt->storedValidator);
    }

    QNetworkAccessManager manager;
    manager.setCache(nullptr);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QNetworkReply *raw = reply.get();
    // The network thread stops reading from the server while this much waits for the disk.
    raw->setReadBufferSize(1024 * 1024);
    Attempt *state = attempt.get();
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [state, raw] { state->receiveData(raw); });
    QObject::connect(raw, &QNetworkReply::finished, raw, [state, raw] {
        state->receiveData(raw);
        state->finished.open();
    });
    CancelRegistration registration = token.onCancel([raw, attempt] {
        QMetaObject::invokeMethod(raw, [raw, attempt] {
            if (attempt->finished.isOpen())
                return;
            attempt->cancelledByToken = true;
            raw->abort();
        }, Qt::QueuedConnection);
    });

    co_await attempt->finished;
    registration.reset();
    attempt->file.close();

    if (attempt->failure)
        std::rethrow_exception(attempt->failure);
    if (attempt->restartRequired)
        throw RestartRequired{};
    const QNetworkReply::NetworkError error = raw->error();
    if (error != QNetworkReply::NoError && !attempt->alreadyComplete) {
        if (attempt->cancelledByToken)
            throw CancelledError();
        if (error == QNetworkReply::OperationCanceledError && !attempt->abortedByUs)
            throw NetworkError(NetworkError::Kind::TimedOut, url, raw->errorString()); // transfer timeout
        throw NetworkError(kindOf(error), url, raw->errorString());
    }
    if (!attempt->alreadyComplete && attempt->expected >= 1 && attempt->received < attempt->expected)
        throw NetworkError(NetworkError::Kind::ConnectionLost, url, QStringLiteral("short body"));
    if (attempt->endsWithConnection && attempt->received > 0)
        co_return false;
    attempt->finish();
    co_return true;
}

bool isRetryable(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpStatusError &status) {
        return status.statusCode() == 429 || status.statusCode() >= 500;
    } catch (const NetworkError &network) {
        return network.isTransient();
    } catch (const CancelledError &) {
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace

QString FileDownloader::partialPath(const QString &destination)
{
    return destination + QStringLiteral(".part");
}

std::optional<std::int64_t> FileDownloader::partialSize(const QString &destination)
{
    const QFileInfo info(partialPath(destination));
    if (info.isSymLink() || !info.isFile() || !info.isReadable() || info.size() <= 0)
        return std::nullopt;
    return info.size();
}

void FileDownloader::removePartialFile(const QString &destination)
{
    QFile::remove(partialPath(destination));
    QFile::remove(validatorPath(destination));
}

std::chrono::milliseconds FileDownloader::retryDelay(int attempt, std::chrono::milliseconds unit)
{
    const int exponent = std::clamp(attempt, 0, 4);
    return unit * (1 << exponent);
}

Task<> FileDownloader::download(QUrl url, QString destination, DownloadProgress progress, CancelToken token,
                                DownloadOptions options)
{
    bool confirming = false;
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr error;
        bool restart = false;
        try {
            if (co_await runAttempt(url, destination, progress, token, options, confirming))
                co_return;
            // Nothing failed: the next attempt asks for what would follow the staged bytes, which
            // a whole body answers with 416 and a broken one with the rest.
            confirming = true;
            if (attempt < options.maxAttempts)
                continue;
            co_await runAttempt(url, destination, progress, token, options, true);
            co_return;
        } catch (const RestartRequired &) {
            restart = true;
        } catch (...) {
            error = std::current_exception();
        }
        confirming = false;
        if (restart)
            removePartialFile(destination);
        else if (attempt >= options.maxAttempts || !isRetryable(error))
            std::rethrow_exception(error);
        if (attempt + 1 > options.maxAttempts)
            throw DownloadRestartError();
        co_await sleepFor(retryDelay(attempt, options.retryDelayUnit), token);
    }
}

} // namespace pelko
