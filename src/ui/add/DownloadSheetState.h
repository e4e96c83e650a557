#pragma once

#include "online/DownloadChoices.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pelko {

// The download dialog's texts and choices for its links, computed whenever it is drawn.
namespace DownloadSheetState {

// "下载视频" for one link, "下载 %1 个视频" otherwise.
QString title(int linkCount);
// Empty without links; the whole link for one; "host 等" (the first link itself when it has no
// host) for several.
QString summary(const QStringList &links);
// How many of the links can be played online (YouTube, bilibili).
int onlineCapableCount(const QStringList &links);
bool isOnlineMode(DownloadPlayback playback, int onlineCapableCount);
// The caption of the play-online tile.
QString onlineCaption(int onlineCapableCount);
// The note shown in place of the quality row in online mode.
QString onlineNote(int linkCount, int onlineCapableCount);

struct QualityTile {
    DownloadQuality quality;
    QString title;
    QString caption;
    bool operator==(const QualityTile &) const = default;
};
// The four qualities in the order 1080p, 720p, best, audio only.
QList<QualityTile> qualityTiles();

} // namespace DownloadSheetState
} // namespace pelko
