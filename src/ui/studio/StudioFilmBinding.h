#pragma once

#include "FilmSubtitleWork.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "pipeline/PipelineCoordinator.h"
#include "player/PlayerModel.h"
#include "studio/StudioModel.h"

namespace pelko {

// The film, player and pipeline that a view of the studio's transcript column reads, for the
// models below it: `inputsChanged` when the player's transcript or its tracks, the film's
// tracks or title, or the film's subtitle work change; `marksChanged` when the studio's marks
// or line selection change. Main thread.
class StudioFilmBinding : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(pelko::StudioModel *studio READ studio WRITE setStudio NOTIFY servicesChanged)
    Q_PROPERTY(pelko::PlayerModel *player READ player WRITE setPlayer NOTIFY servicesChanged)
    Q_PROPERTY(pelko::PipelineCoordinator *pipeline READ pipeline WRITE setPipeline NOTIFY servicesChanged)

public:
    explicit StudioFilmBinding(QObject *parent = nullptr);

    StudioModel *studio() const { return m_studio; }
    void setStudio(StudioModel *studio);
    PlayerModel *player() const { return m_player; }
    void setPlayer(PlayerModel *player);
    PipelineCoordinator *pipeline() const { return m_work.pipeline(); }
    void setPipeline(PipelineCoordinator *pipeline);
    QList<SubtitleWork> work() const { return m_work.work(); }

signals:
    void servicesChanged();
    void inputsChanged();
    void marksChanged();

private:
    QPointer<StudioModel> m_studio;
    QPointer<PlayerModel> m_player;
    FilmSubtitleWork m_work;
};

} // namespace pelko
