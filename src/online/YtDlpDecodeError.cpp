/*
 * Turns yt-dlp's output bytes into one JSON object or throws, so a caller gets no half-read
 * result.
 */
#include "online/YtDlpDecodeError.h"

#include <QJsonDocument>

namespace pelko {

QJsonObject parseYtDlpObject(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw YtDlpDecodeError(error.errorString());
    // An array such as `[]` is valid JSON and gets past the check above.
    if (!document.isObject())
        throw YtDlpDecodeError(QStringLiteral("top level is not an object"));
    return document.object();
}

} // namespace pelko
