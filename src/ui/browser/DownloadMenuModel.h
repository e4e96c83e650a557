#pragma once

#include "online/FoundVideo.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pelko {

class BrowserModel;

// "0:59", "1:00", "12:34", "1:02:05": the seconds rounded half away from zero; nothing for a
// value that is not a finite, non-negative number of seconds.
std::optional<QString> durationText(double seconds);

// The download menu of a page with several videos: a header with their number, a row per
// video with its preview, title (or "视频 N") and duration, updated as previews arrive, and,
// for more than one video, an entry that takes them all. Picks go to the pick function.
class DownloadMenuModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the browser page's model")
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QString header READ header NOTIFY videosChanged)
    Q_PROPERTY(QString allText READ allText NOTIFY videosChanged)
    Q_PROPERTY(bool offersAll READ offersAll NOTIFY videosChanged)
public:
    enum Role { TitleRole = Qt::UserRole + 1, DurationRole, ImageRole, IsLoadingRole };
    using Pick = std::function<void(const QList<FoundVideo> &)>;

    explicit DownloadMenuModel(QObject *parent = nullptr);

    void setBrowser(BrowserModel *browser);
    void show(QList<FoundVideo> videos, Pick onPick);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    QString header() const;
    QString allText() const;
    bool offersAll() const { return m_videos.size() != 1; }
    const QList<FoundVideo> &videos() const { return m_videos; }

    Q_INVOKABLE void pick(int index);
    Q_INVOKABLE void pickAll();

    static QString rowTitle(const FoundVideo &video, int position);

signals:
    void visibleChanged();
    void videosChanged();

private:
    void refresh();

    QPointer<BrowserModel> m_browser;
    QList<FoundVideo> m_videos;
    Pick m_onPick;
    bool m_visible = false;
};

} // namespace pelko
