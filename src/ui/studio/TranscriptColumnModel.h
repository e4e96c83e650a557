#pragma once

#include "StudioFilmBinding.h"
#include "TranscriptColumnState.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pelko {

// The studio's transcript column around its lines: which content it shows (the lines or what
// stands in their way), the header's buttons, and the make-clip bar over the marked range.
// Follows the player's transcript, the film's tracks, the pipeline's work and the marks.
class TranscriptColumnModel : public pelko::StudioFilmBinding {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isStage READ isStage WRITE setIsStage NOTIFY isStageChanged)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(double progressOpacity READ progressOpacity NOTIFY changed)
    Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY changed)
    Q_PROPERTY(QString percent READ percent NOTIFY changed)
    Q_PROPERTY(bool showsTrackSwitcher READ showsTrackSwitcher NOTIFY changed)
    Q_PROPERTY(bool showsCopyButton READ showsCopyButton NOTIFY changed)
    Q_PROPERTY(QString filmTitle READ filmTitle NOTIFY changed)
    Q_PROPERTY(bool showsMakeClip READ showsMakeClip NOTIFY marksChanged)
    Q_PROPERTY(QString makeClipTitle READ makeClipTitle NOTIFY marksChanged)
    Q_PROPERTY(QString makeClipRange READ makeClipRange NOTIFY marksChanged)

public:
    enum Content { Lines, Progress, Failure, Prompt, StageWorking, StageRecognize, StageCover };
    Q_ENUM(Content)

    explicit TranscriptColumnModel(QObject *parent = nullptr);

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
    void isStageChanged();
    void changed();

private:
    void refresh();

    bool m_isStage = false;
    TranscriptColumn::State m_state;
    QString m_filmTitle;
    std::shared_ptr<PipelineJob> m_failedJob;
};

} // namespace pelko
