#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace pelko {

class PipelineCoordinator;
class PipelineJob;
class ToolStatus;
struct SetupRequirement;
enum class ExternalTool;

// A component being installed that a render job waits for.
struct RenderInstall {
    std::optional<double> fraction;
    QString names; // the job's blockers, joined by "、"
    bool operator==(const RenderInstall &) const = default;
};

// The component being installed that a job waiting for setup needs: the first of its blockers
// whose tool is working gives the fraction, every blocker its name. None for a job that is not
// waiting for setup, or when no blocker's tool is being installed.
std::optional<RenderInstall> installStatus(bool waitingForSetup, const QList<SetupRequirement> &blockers,
                                           const std::function<ToolStatus(ExternalTool)> &statusOf);

// What the queue shows of one render job, read on the main thread.
struct RenderJobSnapshot {
    enum class Phase { Active, Completed, Cancelled, Failed };
    Phase phase = Phase::Active;
    std::optional<QUuid> mediaID;
    std::optional<int> place;    // place in the render line, the running render being 1
    bool isRendering = false;
    double progress = 0;
    QString statusText;
    QString detailText;
    QString failureTitle;
    std::optional<RenderInstall> install;
    std::optional<QDateTime> finishedAt;
    bool hasOutput = false;

    static RenderJobSnapshot of(const PipelineJob &job, const PipelineCoordinator &pipeline,
                                std::optional<RenderInstall> install);
};

namespace RenderQueue {
Q_NAMESPACE
enum class LabelKind { Hidden, Rendering, Waiting, Installing, Preparing, Done, Failed };
Q_ENUM_NS(LabelKind)
enum class LineKind { Waiting, Progress, Spinner, Completed, Cancelled, Failed };
Q_ENUM_NS(LineKind)
} // namespace RenderQueue

// The queue button's label for the jobs of the queue, in the queue's order.
struct RenderQueueLabel {
    RenderQueue::LabelKind kind = RenderQueue::LabelKind::Hidden;
    std::optional<double> fraction; // the ring; absent spins
    QString text;
    QString extra;                  // "+2" other active renders

    static RenderQueueLabel derive(const QList<RenderJobSnapshot> &queue, const std::optional<QUuid> &mediaID);
};

// One row's status line.
struct RenderQueueLine {
    RenderQueue::LineKind kind = RenderQueue::LineKind::Spinner;
    double fraction = 0; // the bar, clamped to 0…1
    QString text;

    static RenderQueueLine derive(const RenderJobSnapshot &job, const QDateTime &now = QDateTime::currentDateTime());
};

// "37%": the whole part of the fraction times 100, truncated.
QString percentText(double fraction);
// "刚刚", "3 分钟前", "昨天" …
QString relativeTimeText(const QDateTime &then, const QDateTime &now);
// The header's "2 个进行中", empty with nothing active; the footer's offer to clear.
QString activeCountText(const QList<RenderJobSnapshot> &queue);
bool offersClearFinished(const QList<RenderJobSnapshot> &queue);

} // namespace pelko
