#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "pipeline/PipelineStep.h"
#include "pipeline/SetupRequirement.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>

namespace pelko {

class PipelineJob;
class PipelineServices;

// Holds a job before a step whose components are missing: an export installs them at once,
// the others wait on the one setup request the interface presents until it is installed,
// refused or the job is cancelled. Owned by the coordinator; main thread only.
class SetupGate : public QObject {
    Q_OBJECT
public:
    explicit SetupGate(PipelineServices &services, QObject *parent = nullptr);
    ~SetupGate() override;

    std::optional<SetupRequest> request() const { return m_request; }
    bool isPresented() const { return m_isPresented; }
    bool isInstalling() const { return m_isInstalling; }
    void setPresented(bool presented);
    void setInstalling(bool installing);
    int waiterCount() const { return int(m_waiters.size()); }

    struct Missing {
        SetupPurpose purpose;
        QList<SetupRequirement> requirements;
    };
    bool isSatisfied(const SetupRequirement &requirement) const;
    Task<std::optional<Missing>> missingRequirements(const PipelineStep &step);
    // Whether the recognition's speech model (its own, else the setting's) can run in this build.
    bool canRecognize(const steps::Transcribe &step) const;
    QString componentName(const SetupRequirement &requirement) const;
    QString componentNames(const QList<SetupRequirement> &requirements) const;
    Task<bool> installRequirement(const SetupRequirement &requirement);

    // Returns once the step may run; throws PipelineError when a component stays missing and
    // CancelledError when the job is cancelled or the gate goes away meanwhile.
    Task<> ensure(const PipelineStep &step, std::shared_ptr<PipelineJob> job, CancelToken token);

    // The interface's "install": installs the request's components and wakes its waiters.
    void installRequested();

Q_SIGNALS:
    void requestChanged();
    void presentedChanged();
    void installingChanged();

private:
    struct Waiter;

    Task<bool> waitForSetup(SetupPurpose purpose, QList<SetupRequirement> requirements, CancelToken token);
    Task<bool> installRequirementOnce(SetupRequirement requirement);
    Task<bool> installMissing(QList<SetupRequirement> requirements);
    Task<> installForWaiters(SetupRequest request);
    void resumeWaiters(bool value);
    static void withdrawWaiterLater(QPointer<SetupGate> self, QUuid key);
    void setRequest(std::optional<SetupRequest> request);
    QString chosenSpeechModel(const steps::Transcribe &step) const;

    PipelineServices &m_services;
    std::optional<SetupRequest> m_request;
    bool m_isPresented = false;
    bool m_isInstalling = false;
    std::map<QUuid, std::shared_ptr<Waiter>> m_waiters;
};

} // namespace pelko
