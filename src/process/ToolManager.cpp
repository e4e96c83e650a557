/*
 * Keeps one published status per external tool and moves it through detection, installation and
 * update. A detection resolves a path, probes it, publishes the result and may then start an
 * automatic install or update; an operation marks its tool as working, runs as a task and normally
 * ends by detecting again. Working is the gate: while it stands, a refresh or a new operation for
 * that tool returns without effect. Entries in the operation table carry an id, so a finishing
 * body removes just its own. Coroutines that touch the manager after a wait check a QPointer
 * first, since it may be destroyed meanwhile.
 */
#include "process/ToolManager.h"

#include "async/MainThread.h"
#include "common/Logging.h"
#include "process/ToolDiscovery.h"
#include "process/ToolErrors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>

namespace pelko {
namespace {

// Rethrows the stored exception to recover its type. The AppError handler stands first because its
// text is written for the user, while what() is the fallback for other standard exceptions.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError &appError) {
        return appError.userMessage();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        rethrowIfCancelled();
        return QCoreApplication::translate("Settings", "发生未知错误");
    }
}

// An entry that cannot be read counts as a link, so only a plain file triggers a reinstall.
bool isNotSymbolicLink(const QString &path)
{
    const QFileInfo info(path);
    // For a path with nothing at it isSymLink() is false too, so without this test the last line
    // would answer true and start a reinstall.
    if (!info.exists() && !info.isSymLink())
        return false;
    return !info.isSymLink();
}

// A free coroutine with parameters by value: they are copied into its frame, so the installer
// stays alive through the wait even if the closure that called this, or the manager, has gone.
Task<> installWith(std::shared_ptr<const ToolInstaller> installer, ExternalTool tool, ToolProgress progress,
                   CancelToken token)
{
    co_await installer->installLatest(tool, std::move(progress), std::move(token));
}

// Any tool but QuickJS takes the yt-dlp branch, so callers pass just these two. The parameters are
// held by value for the same reason as in installWith().
Task<> updateWith(std::shared_ptr<const ToolInstaller> installer, ExternalTool tool, InstalledTool installed,
                  ToolProgress progress, CancelToken token)
{
    if (tool == ExternalTool::QuickJS)
        co_await installer->updateQuickJS(std::move(installed), std::move(progress), std::move(token));
    else
        co_await installer->updateYtDlp(std::move(installed), std::move(progress), std::move(token));
}

// setCustomPath() drops the returned task, so an exception would reach nobody; both handlers end
// it here.
Task<> refreshDetached(QPointer<ToolManager> manager, ExternalTool tool)
{
    try {
        if (manager)
            co_await manager->refreshStatus(tool);
    } catch (const CancelledError &) {
        // A detached refresh has nobody to tell of its end.
    } catch (...) {
    }
}

} // namespace

// The installer must not be null, because discovery asks it for the tools folder without a test.
// Either function in `paths` may be empty: reading then yields no custom path and writing is
// skipped.
ToolManager::ToolManager(CustomToolPaths paths, std::shared_ptr<const ToolInstaller> installer, QObject *parent)
    : QObject(parent), m_paths(std::move(paths)), m_installer(std::move(installer))
{
}

ToolStatus ToolManager::status(ExternalTool tool) const
{
    // A tool with no entry yet reads as checking, not missing, so installQuickJSIfNeeded() cannot
    // act before a detection has answered.
    return m_statuses.value(tool, ToolStatus::checking());
}

// The first status stored for a tool is announced even if it is Checking, which status() already
// reported. After that an equal status is dropped, so progress repeated with the same fraction and
// message emits nothing.
void ToolManager::setStatus(ExternalTool tool, ToolStatus status)
{
    const auto it = m_statuses.constFind(tool);
    if (it != m_statuses.constEnd() && *it == status)
        return;
    m_statuses.insert(tool, std::move(status));
    emit statusChanged(tool);
}

QString ToolManager::customPathText(ExternalTool tool) const
{
    return customPath(tool).value_or(QString());
}

// A present result can still be empty text; customPathText() folds both forms of "unset" into one
// empty string.
std::optional<QString> ToolManager::customPath(ExternalTool tool) const
{
    if (tool == ExternalTool::QuickJS || !m_paths.read)
        return std::nullopt;
    return m_paths.read(tool);
}

// If the tool is working, the path is stored but the refresh returns at once. The detection that
// follows the operation then reads the new path, unless the operation ends as a reported failure.
void ToolManager::setCustomPath(ExternalTool tool, const std::optional<QString> &path)
{
    if (tool == ExternalTool::QuickJS)
        return;
    if (m_paths.write)
        m_paths.write(tool, path.value_or(QString()));
    refreshDetached(QPointer<ToolManager>(this), tool);
}

// Text of spaces alone counts as unset. Discovery runs twice: with the custom path to see whether
// it still resolves, then with empty text to find a substitute. If "/opt/old/yt-dlp" is gone and
// PATH offers "/usr/bin/yt-dlp", the answer pairs the two.
std::optional<MissingCustomPath> ToolManager::missingCustomPath(ExternalTool tool) const
{
    const QString custom = customPathText(tool).trimmed();
    if (custom.isEmpty())
        return std::nullopt;
    const QString path = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"));
    const QString folder = m_installer->toolsFolder();
    if (ToolDiscovery::resolvePath(tool, custom, folder, path))
        return std::nullopt;
    return MissingCustomPath{custom, ToolDiscovery::resolvePath(tool, QString(), folder, path)};
}

Task<> ToolManager::useDetectedCopy(ExternalTool tool)
{
    // Tested before the write, so a working tool keeps its custom path.
    if (tool == ExternalTool::QuickJS || status(tool).isWorking())
        co_return;
    qCInfo(lcProcess).noquote() << "the custom path of" << toolDisplayName(tool) << "is dropped for automatic detection";
    if (m_paths.write)
        m_paths.write(tool, QString());
    co_await refreshStatus(tool);
}

// An installed status is answered from memory, without a look at the disk. In any other state
// discovery runs on each call but probes nothing, so a caller can get a path before the first
// detection has finished.
QString ToolManager::executablePath(ExternalTool tool) const
{
    if (const auto installed = status(tool).installedCopy())
        return installed->path;
    const auto found = ToolDiscovery::resolvePath(tool, customPathText(tool), m_installer->toolsFolder(),
                                                  QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
    if (!found)
        throw ToolMissingError(tool);
    return *found;
}

Task<> ToolManager::prepareTools()
{
    // Started together so that the three probes run at the same time.
    std::vector<Task<>> detections;
    // All detections are created before the first is awaited; awaiting inside this loop would run
    // the probes one after another.
    for (ExternalTool tool : allCases<ExternalTool>())
        detections.push_back(refreshStatus(tool));
    for (Task<> &detection : detections)
        co_await std::move(detection);
}

Task<> ToolManager::refreshStatus(ExternalTool tool)
{
    // A running operation owns the status; publishing Checking over it would open the gate to a
    // second operation.
    if (status(tool).isWorking())
        co_return;
    setStatus(tool, ToolStatus::checking());
    const auto found = ToolDiscovery::resolvePath(tool, customPathText(tool), m_installer->toolsFolder(),
                                                  QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
    if (!found) {
        setStatus(tool, ToolStatus::missing());
        // The rule depends on two tools, whose detections end in either order, so it is tried
        // after each one.
        installQuickJSIfNeeded();
        co_return;
    }
    QPointer<ToolManager> self(this);
    const QString toolsFolder = m_installer->toolsFolder();
    const InstalledTool record = co_await ToolDiscovery::probeTool(*found, tool, toolsFolder);
    // `self` is tested first because status() reads members of the manager.
    if (!self || status(tool).isWorking())
        co_return; // gone, or an operation took the tool over meanwhile
    setStatus(tool, ToolStatus::installed(record));
    installQuickJSIfNeeded();
    // A copy from elsewhere, such as one on PATH, is neither replaced nor updated automatically.
    if (tool != ExternalTool::YtDlp || !record.isManaged)
        co_return;
    if (isNotSymbolicLink(record.path)) {
        // Failure is reported on purpose of control flow: runOperation() then stops at Failed. A
        // quiet failure would detect again, find the same plain file and install once more,
        // without end.
        startOperation(ExternalTool::YtDlp, true, installLatestOperation(ExternalTool::YtDlp));
    } else if (!m_checkedForYtDlpUpdate) {
        // Set before the update starts, because its closing detection passes through here again
        // and would otherwise begin another update.
        m_checkedForYtDlpUpdate = true;
        installOrUpdateYtDlp(true);
    }
}

ToolManager::Operation ToolManager::installLatestOperation(ExternalTool tool) const
{
    // Captures the shared installer rather than the manager, so the body does not depend on the
    // manager's lifetime.
    return [installer = m_installer, tool](ToolProgress progress, CancelToken token) {
        return installWith(installer, tool, std::move(progress), std::move(token));
    };
}

void ToolManager::startOperation(ExternalTool tool, bool reportsFailure, Operation operation)
{
    if (status(tool).isWorking())
        return;
    setStatus(tool, ToolStatus::working(std::nullopt, QCoreApplication::translate("Settings", "准备中…")));
    const quint64 id = m_nextOperationId++;
    // A tool that is not working can still have an entry, because runOperation() keeps it while it
    // detects again. Say install 1 finds a managed yt-dlp and starts update 2 from that detection:
    // handle 1 is retired, entry 2 takes its place, and when body 1 calls removeOperation() with
    // id 1 it finds 2 and leaves it alone.
    if (auto previous = m_operations.find(tool); previous != m_operations.end())
        m_retired.append(previous->handle);
    m_retired.removeIf([](const TaskHandle<> &handle) { return handle.isFinished(); });
    // The entry goes in before the body runs, so a body that ends at once still removes it.
    m_operations.insert(tool, RunningOperation{id, {}});
    TaskHandle<> handle = TaskHandle<>::spawn([this, tool, reportsFailure, operation = std::move(operation), id](CancelToken token) {
        return runOperation(tool, reportsFailure, operation, token);
    });
    // Looked up afresh, since the body may already have removed the entry or given way to a newer
    // operation.
    if (auto entry = m_operations.find(tool); entry != m_operations.end() && entry->id == id)
        entry->handle = handle;
    emit operationsChanged();
}

void ToolManager::removeOperation(ExternalTool tool, quint64 id)
{
    if (auto entry = m_operations.find(tool); entry != m_operations.end() && entry->id == id) {
        // The body is still finishing; keep its handle until then.
        m_retired.append(entry->handle);
        m_operations.erase(entry);
        emit operationsChanged();
    }
}

// Has three endings: a reported failure publishes Failed and stops; a quiet failure is logged and
// the tool detected again; success and cancellation go straight to that detection.
Task<> ToolManager::runOperation(ExternalTool tool, bool reportsFailure, Operation operation, CancelToken token)
{
    // Has to be read before the first wait, while the entry is still this operation's; afterwards
    // it may belong to a successor.
    const quint64 id = m_operations.value(tool).id;
    QPointer<ToolManager> self(this);
    std::exception_ptr error;
    try {
        co_await operation(progressReporter(tool), token);
    } catch (const CancelledError &) {
    } catch (...) {
        // Kept for later because C++ forbids co_await inside a handler, and the quiet path below
        // needs one.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error && reportsFailure) {
        // Set before the entry goes, so a listener to operationsChanged() already finds the
        // failure.
        setStatus(tool, ToolStatus::failed(describe(error)));
        removeOperation(tool, id);
        co_return;
    }
    if (error)
        qCWarning(lcProcess).noquote() << "installing" << toolDisplayName(tool) << "failed:" << describe(error);
    // Opens the gate by hand: refreshStatus() returns at once for a working tool, which would
    // leave it Working for good.
    setStatus(tool, ToolStatus::checking());
    co_await refreshStatus(tool);
    if (self)
        removeOperation(tool, id);
}

ToolProgress ToolManager::progressReporter(ExternalTool tool)
{
    QPointer<ToolManager> self(this);
    return [self, tool](std::optional<double> fraction, const QString &message) {
        // The manager and its status are tested when the posted call runs, not when it is sent. A
        // report that arrives after the tool has left Working is dropped and cannot overwrite
        // Installed or Failed.
        postToMainThread([self, tool, fraction, message] {
            if (self && self->status(tool).isWorking())
                self->setStatus(tool, ToolStatus::working(fraction, message));
        });
    };
}

// Sends the request and returns. The entry and the Working status stay until the body unwinds and
// runOperation() has dealt with its end.
void ToolManager::cancelOperation(ExternalTool tool)
{
    if (auto entry = m_operations.find(tool); entry != m_operations.end())
        entry->handle.cancel();
}

Task<> ToolManager::waitForOperation(ExternalTool tool)
{
    if (!m_operations.contains(tool))
        co_return;
    // Copied out, because the entry can be erased or replaced while this waits.
    const TaskHandle<> handle = m_operations.value(tool).handle;
    QPointer<ToolManager> self(this);
    // The operation's own end is awaited, whether it failed or was cancelled.
    try {
        co_await handle.join();
    } catch (const CancelledError &) {
    } catch (...) {
    }
    // The body ends before its entry goes only by the final re-detection; wait for that too.
    while (self && m_operations.contains(tool) && m_operations.value(tool).handle.isValid() &&
           !m_operations.value(tool).handle.isFinished()) {
        // Read again on each pass: the entry may now belong to a successor, such as the quiet
        // update that a detection starts after an install, and that is awaited too.
        const TaskHandle<> next = m_operations.value(tool).handle;
        try {
            co_await next.join();
        } catch (const CancelledError &) {
        } catch (...) {
        }
    }
}

Task<bool> ToolManager::waitForTool(ExternalTool tool, bool needsSubtitleBurnIn)
{
    QPointer<ToolManager> self(this);
    // A tool that is already working gets no second operation; the wait below joins the running
    // one.
    if (!status(tool).isWorking()) {
        // With a custom path, discovery looks nowhere else: a managed copy would never be used.
        if (!customPathText(tool).trimmed().isEmpty()) {
            // An Installed or Failed status is taken as it stands, without another probe.
            if (status(tool).kind() == ToolStatus::Kind::Checking || status(tool).kind() == ToolStatus::Kind::Missing)
                co_await refreshStatus(tool);
            // The chosen copy has gone: no download can stand in for it, so the install says
            // where the path was chosen instead of ending as if nothing had been asked.
            if (self && status(tool).kind() == ToolStatus::Kind::Missing) {
                const QString path = customPathText(tool).trimmed();
                qCWarning(lcProcess).noquote() << "the custom path of" << toolDisplayName(tool) << "is missing:" << path;
                setStatus(tool, ToolStatus::failed(
                                    QCoreApplication::translate("Settings", "设置 › 组件 里选的路径已不存在：%1").arg(path)));
            }
        } else {
            // Runs even if the tool is already installed, so the caller gets the latest release.
            startOperation(tool, true, installLatestOperation(tool));
        }
    }
    if (!self)
        co_return false;
    // Returns at once if no operation was started, as with a custom path.
    co_await waitForOperation(tool);
    if (!self)
        co_return false;
    const auto installed = status(tool).installedCopy();
    if (!installed)
        co_return false;
    co_return needsSubtitleBurnIn ? installed->supportsSubtitleBurnIn : true;
}

Task<> ToolManager::waitForYtDlp()
{
    if (!status(ExternalTool::YtDlp).isWorking()) {
        const auto installed = status(ExternalTool::YtDlp).installedCopy();
        // An absent or unmanaged yt-dlp starts no download and the caller is not held up. The
        // update below is quiet, so if it fails the existing copy is detected again.
        if (!installed || !installed->isManaged)
            co_return;
        installOrUpdateYtDlp(true);
    }
    co_await waitForOperation(ExternalTool::YtDlp);
}

void ToolManager::updateManagedQuickJS()
{
    const auto installed = status(ExternalTool::QuickJS).installedCopy();
    if (!installed || !installed->isManaged)
        return;
    // The record is copied into the closure because starting the operation replaces the Installed
    // status that holds it.
    startOperation(ExternalTool::QuickJS, false, [installer = m_installer, record = *installed](ToolProgress progress, CancelToken token) {
        return updateWith(installer, ExternalTool::QuickJS, record, std::move(progress), std::move(token));
    });
}

// `quietly` applies to the update of a managed copy; an install is reported either way. QuickJS is
// updated alongside on each call, and its failures stay in the log.
void ToolManager::installOrUpdateYtDlp(bool quietly)
{
    updateManagedQuickJS();
    const auto installed = status(ExternalTool::YtDlp).installedCopy();
    if (installed && installed->isManaged) {
        startOperation(ExternalTool::YtDlp, !quietly, [installer = m_installer, record = *installed](ToolProgress progress, CancelToken token) {
            return updateWith(installer, ExternalTool::YtDlp, record, std::move(progress), std::move(token));
        });
    } else {
        startOperation(ExternalTool::YtDlp, true, installLatestOperation(ExternalTool::YtDlp));
    }
}

void ToolManager::installQuickJSIfNeeded()
{
    if (m_triedInstallingQuickJS || status(ExternalTool::QuickJS).kind() != ToolStatus::Kind::Missing ||
        !status(ExternalTool::YtDlp).isInstalled())
        return;
    // Set before the start: a quiet failure detects QuickJS as missing and comes back here, where
    // this flag stops a second attempt.
    m_triedInstallingQuickJS = true;
    // Optional and unasked for: an install that cannot be fetched leaves it not installed,
    // offering 安装, rather than a failure the user never caused.
    startOperation(ExternalTool::QuickJS, false, installLatestOperation(ExternalTool::QuickJS));
}

} // namespace pelko
