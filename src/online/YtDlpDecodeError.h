#pragma once

#include "common/AppError.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QJsonObject>

namespace pelko {

// yt-dlp printed JSON that is not what was asked for: not JSON, not an object, or a known key
// with a value of the wrong type. No partial result is ever kept.
class YtDlpDecodeError : public AppError {
public:
    explicit YtDlpDecodeError(QString detail)
        : AppError(QCoreApplication::translate("Downloads", "无法读取 yt-dlp 返回的视频信息"), QStringLiteral("ytdlp_decode"), std::move(detail))
    {
    }
};

// Parses `bytes` as one JSON object; throws YtDlpDecodeError.
QJsonObject parseYtDlpObject(const QByteArray &bytes);

} // namespace pelko
