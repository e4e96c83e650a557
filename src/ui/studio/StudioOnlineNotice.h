#pragma once

#include "model/MediaItem.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class PipelineCoordinator;

// The notice a film that plays online carries in the studio: its clips are cut from the sound
// until the video is downloaded, the download under way, or the video gone from its site.
// Follows the film and the pipeline's jobs. Main thread only.
class StudioOnlineNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the studio view model")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    // "下载视频" is offered.
    Q_PROPERTY(bool offersDownload READ offersDownload NOTIFY changed)
    Q_PROPERTY(QString downloadTitle READ downloadTitle CONSTANT)

public:
    StudioOnlineNotice(MediaItem::Ptr item, PipelineCoordinator *pipeline, QObject *parent = nullptr);

    bool shown() const { return !m_title.isEmpty(); }
    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    bool offersDownload() const { return m_offersDownload; }
    QString downloadTitle() const;

    Q_INVOKABLE void downloadVideo();

signals:
    void changed();

private:
    void followJobs();
    void refresh();

    MediaItem::Ptr m_item;
    QPointer<PipelineCoordinator> m_pipeline;
    QList<QMetaObject::Connection> m_jobConnections;
    QString m_title;
    QString m_detail;
    bool m_offersDownload = false;
};

} // namespace pelko
