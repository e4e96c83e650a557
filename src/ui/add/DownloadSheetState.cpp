/*
 * Works out the sheet's texts, its quality tiles and whether online mode applies, purely from the
 * arguments. The count from onlineCapableCount feeds the mode, the caption and the note, so
 * callers compute it once per list of links and pass it on.
 */
#include "DownloadSheetState.h"

#include "online/DownloadFormats.h"

#include <QCoreApplication>
#include <QUrl>

namespace pelko::DownloadSheetState {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }

} // namespace

QString title(int linkCount)
{
    if (linkCount == 1)
        return tr("下载视频");
    return tr("下载 %1 个视频").arg(linkCount);
}

QString summary(const QStringList &links)
{
    if (links.isEmpty())
        return {};
    if (links.size() == 1)
        return links.first();
    const QUrl url(links.first());
    const QString host = url.isValid() ? url.host(QUrl::FullyEncoded) : QString();
    return QCoreApplication::translate("Library", "%1 等").arg(host.isEmpty() ? links.first() : host);
}

int onlineCapableCount(const QStringList &links)
{
    int count = 0;
    for (const QString &link : links)
        count += DownloadFormats::supportsOnlinePlayback(link) ? 1 : 0;
    return count;
}

bool isOnlineMode(DownloadPlayback playback, int onlineCapableCount)
{
    return playback == DownloadPlayback::online && onlineCapableCount >= 1;
}

QString onlineCaption(int onlineCapableCount)
{
    return onlineCapableCount >= 1 ? tr("只存声音和字幕") : tr("仅 YouTube、B 站");
}

QString onlineNote(int linkCount, int onlineCapableCount)
{
    // Expects the capable count to be part of linkCount. Five links with three capable leave 2,
    // which takes the plural text at the end.
    const int rest = linkCount - onlineCapableCount;
    if (rest == 1)
        return tr("其中 1 个不支持在线播放，它会照常下载视频。");
    if (rest == 0)
        return tr("在线看需要联网；剪辑、导出带画面的片段时再下载视频。");
    return tr("其中 %1 个不支持在线播放，它们会照常下载视频。").arg(rest);
}

QList<QualityTile> qualityTiles()
{
    return {
        {DownloadQuality::compatible1080, QStringLiteral("1080p"), tr("推荐")},
        {DownloadQuality::compatible720, QStringLiteral("720p"), tr("省空间")},
        {DownloadQuality::best, tr("最高画质"), tr("4K 等")},
        {DownloadQuality::audioOnly, tr("仅音频"), QStringLiteral("m4a")},
    };
}

} // namespace pelko::DownloadSheetState
