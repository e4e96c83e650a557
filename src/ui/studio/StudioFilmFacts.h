#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "studio/StudioModel.h"

namespace pelko {

// What the studio's small views read of the film: whether it has sound only and the path of
// its video file, following the film's changes. Main thread.
class StudioFilmFacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::StudioModel *studio READ studio WRITE setStudio NOTIFY studioChanged)
    Q_PROPERTY(bool isAudioOnly READ isAudioOnly NOTIFY changed)
    // Empty without a video file.
    Q_PROPERTY(QString videoPath READ videoPath NOTIFY changed)

public:
    explicit StudioFilmFacts(QObject *parent = nullptr) : QObject(parent) {}

    StudioModel *studio() const { return m_studio; }
    void setStudio(StudioModel *studio);
    bool isAudioOnly() const { return m_isAudioOnly; }
    QString videoPath() const { return m_videoPath; }

signals:
    void studioChanged();
    void changed();

private:
    void refresh();

    QPointer<StudioModel> m_studio;
    bool m_isAudioOnly = false;
    QString m_videoPath;
};

} // namespace pelko
