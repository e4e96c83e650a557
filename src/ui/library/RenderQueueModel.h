#pragma once

#include "RenderQueueStatus.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pelko {

class PipelineCoordinator;
class KeyedRows;
class ToolManager;

// The render queue button and its popover: the label, the rows and their actions, following
// the pipeline's render jobs. Main thread.
class RenderQueueModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the pipeline")
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    // "hidden", "rendering", "waiting", "installing", "preparing", "done", "failed".
    Q_PROPERTY(QString labelKind READ labelKindName NOTIFY changed)
    Q_PROPERTY(QString labelText READ labelText NOTIFY changed)
    Q_PROPERTY(QString labelExtra READ labelExtra NOTIFY changed)
    Q_PROPERTY(bool labelHasFraction READ labelHasFraction NOTIFY changed)
    Q_PROPERTY(double labelFraction READ labelFraction NOTIFY changed)
    Q_PROPERTY(QString activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(bool offersClearFinished READ offersClearFinished NOTIFY changed)
    // Per row: id, title, fileName, lineKind ("waiting", "progress", "spinner", "completed",
    // "cancelled", "failed"), lineText, fraction, dimmed, thumbnail, actions
    // (a list of {action, title, icon}).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // The same rows as a list model that changes row by row (role "job"), for the popover's list.
    Q_PROPERTY(QAbstractListModel *rowModel READ rowModel CONSTANT)
    // Rows leave, arrive and move in 150 ms, or at once under reduced motion.
    Q_PROPERTY(int rowAnimationDuration READ rowAnimationDuration CONSTANT)

public:
    using Revealer = std::function<bool(const QString &path)>;

    explicit RenderQueueModel(PipelineCoordinator &pipeline, std::optional<QUuid> mediaID = {}, QObject *parent = nullptr);

    void setRevealer(Revealer reveal) { m_reveal = std::move(reveal); }
    // The tools whose installs the jobs waiting for setup show; none shows no install.
    void setTools(ToolManager *tools);

    bool visible() const { return m_label.kind != RenderQueue::LabelKind::Hidden; }
    RenderQueue::LabelKind labelKind() const { return m_label.kind; }
    QString labelKindName() const;
    QString labelText() const { return m_label.text; }
    QString labelExtra() const { return m_label.extra; }
    bool labelHasFraction() const { return m_label.fraction.has_value(); }
    double labelFraction() const { return m_label.fraction.value_or(0); }
    QString activeCount() const { return m_activeCount; }
    bool offersClearFinished() const { return m_offersClear; }
    QVariantList rows() const { return m_rows; }
    QAbstractListModel *rowModel() const;
    int rowAnimationDuration() const;

    // "stop", "remove", "retry", "reveal" on the row with this id.
    Q_INVOKABLE void act(const QString &jobID, const QString &action);
    Q_INVOKABLE void clearFinished();
    Q_INVOKABLE QString title(const QString &key) const;

signals:
    void changed();
    // Neither a file manager nor a folder handler showed a job's output: what the window tells.
    void revealFailed(const QString &title, const QString &message);

private:
    void watchJobs();
    void scheduleRefresh();
    void refresh();

    PipelineCoordinator &m_pipeline;
    QPointer<ToolManager> m_tools;
    QMetaObject::Connection m_toolsConnection;
    std::optional<QUuid> m_mediaID;
    Revealer m_reveal;
    bool m_refreshPending = false;
    QList<QMetaObject::Connection> m_jobConnections;
    RenderQueueLabel m_label;
    QString m_activeCount;
    bool m_offersClear = false;
    QVariantList m_rows;
    KeyedRows *m_rowModel = nullptr;
};

} // namespace pelko
