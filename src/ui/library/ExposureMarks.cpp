/*
 * Builds the gauge of a job by grouping its stages into fixed kinds of work, and gives the view
 * the colours and positions to draw it with. marks does the grouping and yields fractions from 0
 * to 1; the other functions keep no state and turn one mark or a track width into a colour or an
 * x.
 */
#include "ExposureMarks.h"

#include "common/Darkroom.h"
#include "pipeline/PipelineJob.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pelko::ExposureMarks {

namespace {

struct Kind {
    const char *id;
    const char *title;
    std::function<bool(const StageID &)> covers;
};

const QList<Kind> &kinds()
{
    // Titles are stored untranslated and looked up in marks, so a table built once still follows
    // the current translation.
    static const QList<Kind> table = {
        {"download", QT_TRANSLATE_NOOP("Library", "下载"),
         [](const StageID &id) { return id.isDownload(); }},
        {"listen", QT_TRANSLATE_NOOP("Library", "语音识别"), [](const StageID &id) { return id.kind == StageKind::Transcribe; }},
        {"translate", QT_TRANSLATE_NOOP("Library", "翻译"), [](const StageID &id) { return id.kind == StageKind::Translate; }},
    };
    return table;
}

// Checked before clamping, because std::clamp hands NaN straight back.
double finiteFraction(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

} // namespace

QList<Mark> marks(const PipelineJob &job)
{
    QList<Mark> result;
    for (const Kind &kind : kinds()) {
        QSet<StageID> ids;
        bool anyFailed = false;
        bool anyActive = false;
        bool allDone = true;
        for (const JobStage &stage : job.stages()) {
            if (!kind.covers(stage.id) || stage.state == JobStage::State::Skipped)
                continue;
            ids.insert(stage.id);
            anyFailed |= stage.state == JobStage::State::Failed;
            anyActive |= stage.state == JobStage::State::Active;
            allDone &= stage.state == JobStage::State::Done;
        }
        if (ids.isEmpty())
            continue;
        Mark mark{QString::fromLatin1(kind.id), QCoreApplication::translate("Library", kind.title)};
        // Failure outranks activity. Done needs every unskipped stage done, so one done and one
        // still pending keeps the defaults: Pending with fill 0.
        if (anyFailed || anyActive) {
            mark.state = anyFailed ? JobStage::State::Failed : JobStage::State::Active;
            mark.fill = finiteFraction(job.weightedProgress(ids));
        } else if (allDone) {
            mark.state = JobStage::State::Done;
            mark.fill = 1;
        }
        result << mark;
    }
    return result;
}

QColor sectionColor(const Mark &mark, bool isPaused)
{
    if (mark.state == JobStage::State::Failed)
        return Darkroom::coral();
    return isPaused ? Darkroom::textSecondary() : Darkroom::amber();
}

QColor titleColor(const Mark &mark, bool isPaused)
{
    switch (mark.state) {
    case JobStage::State::Active:
        return isPaused ? Darkroom::textSecondary() : Darkroom::amber();
    case JobStage::State::Done:
        return Darkroom::textSecondary();
    case JobStage::State::Failed:
        return Darkroom::coral();
    default:
        return Darkroom::textFaint();
    }
}

QList<double> tickPositions(double width)
{
    QList<double> xs{0};
    // An infinite width would keep the loop below from ending.
    if (!std::isfinite(width))
        return xs;
    // Width 10 gives 0, 4, 8, and width 8 gives 0, 4.
    for (double x = 4; x < width; x += 4)
        xs << x;
    return xs;
}

double needleX(const Mark &mark, double width)
{
    // The 3.5 is half the needle's frame: width 100 at fill 0.5 gives 46.5, and fill 0 gives -3.5,
    // left of the track.
    const double w = std::isfinite(width) ? std::max(width, 0.0) : 0.0;
    return w * finiteFraction(mark.fill) - 3.5;
}

} // namespace pelko::ExposureMarks
