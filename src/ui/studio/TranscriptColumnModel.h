#pragma once

#include "FilmSubtitleWork.h"
#include "TranscriptColumnState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "pipeline/PipelineCoordinator.h"
#include "player/PlayerModel.h"
#include "studio/StudioModel.h"

namespace pelko {

// The studio's transcript column around its lines: which content it shows (the lines or what
// stands in their way), the header's buttons, and the make-clip bar over the marked range.
// Follows the player's transcript, the film's tracks, the pipeline's work and the marks.
class TranscriptColumnModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::StudioModel *studio READ studio WRITE setStudio NOTIFY servicesChanged)
    Q_PROPERTY(pelko::PlayerModel *player READ player WRITE setPlayer NOTIFY servicesChanged)
    Q_PROPERTY(pelko::PipelineCoordinator *pipeline READ pipeline WRITE setPipeline NOTIFY servicesChanged)
    Q_PROPERTY(bool isStage READ isStage WRITE setIsStage NOTIFY servicesChanged)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(double progressOpacity READ progressOpacity NOTIFY changed)
    Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY changed)
    Q_PROPERTY(QString percent READ percent NOTIFY changed)
    Q_PROPERTY(bool showsTrackSwitcher READ showsTrackSwitcher NOTIFY changed)
    Q_PROPERTY(bool showsCopyButton READ showsCopyButton NOTIFY changed)
    Q_PROPERTY(QString filmTitle READ filmTitle NOTIFY changed)
    Q_PROPERTY(bool showsMakeClip READ showsMakeClip NOTIFY rangeChanged)
    Q_PROPERTY(QString makeClipTitle READ makeClipTitle NOTIFY rangeChanged)
    Q_PROPERTY(QString makeClipRange READ makeClipRange NOTIFY rangeChanged)

public:
    enum Content { Lines, Progress, Failure, Prompt, StageWorking, StageRecognize, StageCover };
    Q_ENUM(Content)

    explicit TranscriptColumnModel(QObject *parent = nullptr);

    StudioModel *studio() const { return m_studio; }
    void setStudio(StudioModel *studio);
    PlayerModel *player() const { return m_player; }
    void setPlayer(PlayerModel *player);
    PipelineCoordinator *pipeline() const { return m_work.pipeline(); }
    void setPipeline(PipelineCoordinator *pipeline);
    bool isStage() const { return m_isStage; }
    void setIsStage(bool isStage);

    Content content() const { return Content(m_state.content); }
    double progress() const { return m_state.progress; }
    double progressOpacity() const { return m_state.progressOpacity; }
    QString failureTitle() const { return m_state.failureTitle; }
    QString percent() const { return m_state.percent; }
    bool showsTrackSwitcher() const { return m_state.showsTrackSwitcher; }
    bool showsCopyButton() const { return m_state.showsCopyButton; }
    QString filmTitle() const { return m_filmTitle; }
    bool showsMakeClip() const;
    QString makeClipTitle() const;
    QString makeClipRange() const;

    // "建片段": a clip of the marked range, selected; the marks and the lines are cleared.
    Q_INVOKABLE void makeClip();
    // "重试" of the failure block: the failed recognition's job starts again.
    Q_INVOKABLE void retry();

signals:
    void servicesChanged();
    void changed();
    void rangeChanged();

private:
    void refresh();

    QPointer<StudioModel> m_studio;
    QPointer<PlayerModel> m_player;
    FilmSubtitleWork m_work;
    bool m_isStage = false;
    TranscriptColumn::State m_state;
    QString m_filmTitle;
    std::shared_ptr<PipelineJob> m_failedJob;
};

} // namespace pelko
