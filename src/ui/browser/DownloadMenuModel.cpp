/*
 * Feeds the download menu's list from a fixed set of videos and hands the user's choice to a
 * callback. show() stores both and opens the menu; pick() and pickAll() close it and call back.
 * Titles come from the videos, while images and loading states are read from the browser model at
 * each data() call, so refresh() has nothing to store and simply tells the view to ask again.
 */
#include "DownloadMenuModel.h"

#include "browser/BrowserModel.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace pelko {
namespace {

QString withNumber(const char *key, qsizetype number)
{
    return QCoreApplication::translate("Browser", key).replace(QStringLiteral("%lld"), QString::number(number));
}

} // namespace

std::optional<QString> durationText(double seconds)
{
    // The upper bound keeps the rounding below within range; NaN and infinity are caught by
    // isfinite().
    if (!std::isfinite(seconds) || seconds < 0 || seconds > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    // Rounded before it is split, so that a carry reaches the minutes: 59.6 becomes 60 and reads
    // "1:00", and 3599.5 reads "1:00:00".
    const qint64 s = std::llround(seconds);
    if (s < 3600)
        return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg((s / 60) % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

DownloadMenuModel::DownloadMenuModel(QObject *parent) : QAbstractListModel(parent) {}

void DownloadMenuModel::setBrowser(BrowserModel *browser)
{
    // Otherwise the former browser's previews would go on refreshing this menu.
    if (m_browser)
        m_browser->disconnect(this);
    m_browser = browser;
    if (browser)
        connect(browser, &BrowserModel::previewsChanged, this, &DownloadMenuModel::refresh);
}

void DownloadMenuModel::show(QList<FoundVideo> videos, Pick onPick)
{
    beginResetModel();
    m_videos = std::move(videos);
    m_onPick = std::move(onPick);
    endResetModel();
    emit videosChanged();
    // Opened last, when the rows and the header already describe the new videos.
    setVisible(true);
}

void DownloadMenuModel::setVisible(bool visible)
{
    if (std::exchange(m_visible, visible) != visible)
        emit visibleChanged();
}

int DownloadMenuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_videos.size());
}

QString DownloadMenuModel::rowTitle(const FoundVideo &video, int position)
{
    if (video.title && !video.title->trimmed().isEmpty())
        return *video.title;
    return withNumber("视频 %lld", position);
}

QVariant DownloadMenuModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_videos.size())
        return {};
    const FoundVideo &video = m_videos[index.row()];
    // Looked up by the video's address; an empty map means there is no preview entry yet.
    const QVariantMap preview = m_browser ? m_browser->previewOf(video.url) : QVariantMap();
    switch (role) {
    case TitleRole:
        return rowTitle(video, index.row() + 1);
    case DurationRole: {
        // Once a preview exists its duration wins, even when it has none: the row then shows no
        // duration rather than the video's own.
        const QVariant seconds = preview.isEmpty() ? (video.duration ? QVariant(*video.duration) : QVariant())
                                                   : preview.value(QStringLiteral("duration"));
        const std::optional<QString> text = seconds.isValid() ? durationText(seconds.toDouble()) : std::nullopt;
        return text.value_or(QString());
    }
    case ImageRole:
        return preview.value(QStringLiteral("image")).toString();
    case IsLoadingRole:
        // A missing preview counts as loading, so the row starts out in that state.
        return preview.isEmpty() || preview.value(QStringLiteral("isLoading")).toBool();
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadMenuModel::roleNames() const
{
    return {{TitleRole, "title"}, {DurationRole, "duration"}, {ImageRole, "image"}, {IsLoadingRole, "isLoading"}};
}

QString DownloadMenuModel::header() const
{
    return withNumber("这一页有 %lld 个视频", m_videos.size());
}

QString DownloadMenuModel::allText() const
{
    return withNumber("全部下载（%lld 个）", m_videos.size());
}

void DownloadMenuModel::pick(int index)
{
    if (index < 0 || index >= m_videos.size())
        return;
    // Closed before the callback runs, so whatever the callback opens does not meet an open menu.
    setVisible(false);
    if (m_onPick)
        m_onPick({m_videos[index]});
}

void DownloadMenuModel::pickAll()
{
    setVisible(false);
    if (m_onPick)
        m_onPick(m_videos);
}

void DownloadMenuModel::refresh()
{
    // An empty list has no last row to name. The title role is left out because previews do not
    // change it.
    if (!m_videos.isEmpty())
        emit dataChanged(index(0), index(int(m_videos.size()) - 1), {DurationRole, ImageRole, IsLoadingRole});
}

} // namespace pelko
