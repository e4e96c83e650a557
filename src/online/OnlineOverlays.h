#pragma once

#include "online/OnlineStream.h"
#include "online/DownloadChoices.h"

#include <QString>

#include <optional>

namespace pelko {

// What the notices and the loading card over an online film say and offer. Pure functions of
// the stream's state, the film and the settings; the views only lay them out.
namespace OnlineOverlays {

enum class Place { Player, Print, Studio };

struct Notice {
    enum class Kind { Nothing, DownloadPlate, Plate };
    Kind kind = Kind::Nothing;
    QString title;
    QString detail;
    bool browserMenu = false;      // the browser pull-down
    bool browserMenuTitled = false; // "选择浏览器" pill while no browser is chosen
    bool primaryRetry = false;     // amber "重试" beside the untitled browser menu
    bool quietRetry = false;
    bool downloadVideo = false;    // amber "下载视频"
    bool operator==(const Notice &) const = default;
};

// `stream` only for the player; `downloading`: a video download of the film is queued or runs.
Notice notice(Place place, std::optional<OnlineStream::Status> stream, bool removed, const QString &siteName,
              CookieBrowser cookieBrowser, bool downloading);

struct Loading {
    enum class Kind { Nothing, Card, Spinner };
    Kind kind = Kind::Nothing;
    QString title;
    QString detail;
    bool operator==(const Loading &) const = default;
};

Loading loading(OnlineStream::Status status, bool buffering, const QString &siteName, double currentTime);

// The download plate's detail line: "1080p · " and the job's detail (else its status).
QString videoFetchDetail(const std::optional<QString> &qualityTitle, const QString &detailText, const QString &statusText);

} // namespace OnlineOverlays
} // namespace pelko
