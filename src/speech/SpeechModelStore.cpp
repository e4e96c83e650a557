/*
 * Tracks which catalogue models are installed, partly fetched or being downloaded, and runs the
 * downloads. download() checks the source, enters the model in m_tasks and starts runDownload(),
 * which fetches and checks the file and hands the outcome to finishDownload(). That clears the
 * entry, rescans the folder through refresh() and emits downloadEnded, on which ensureInstalled()
 * waits. An id in m_tasks is what marks a model as busy. The constructor does not scan the folder,
 * so refresh() has to run before the installed set means anything.
 */
#include "speech/SpeechModelStore.h"

#include "speech/WhisperTranscriber.h"

#include "common/AppError.h"
#include "common/Logging.h"
#include "async/MainThread.h"
#include "process/FileDownloader.h"
#include "speech/CTranscribeLibrary.h"
#include "speech/ModelFileFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoroSignal>

namespace pelko {
namespace {

QString subtitlesText(const char *text)
{
    return QCoreApplication::translate("Subtitles", text);
}

} // namespace

// Identifies one download and carries its cancel switch. m_tasks holds it; progress reports keep a
// weak pointer to tell their own download from a later one of the same model.
struct SpeechModelStore::Running {
    CancelSource source;
};

// The whisper engine is probed once, here, whereas refresh() looks for the MOSS library again each
// time.
SpeechModelStore::SpeechModelStore(SpeechModelSettings settings, QString modelsFolder, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_modelsFolder(std::move(modelsFolder)),
      m_whisperEngine(WhisperTranscriber::engineAvailable())
{
}

bool SpeechModelStore::engineAvailable(const SpeechModel &model) const
{
    return model.engine != SpeechModel::Engine::Whisper || m_whisperEngine;
}

SpeechModelStore::~SpeechModelStore() = default;

QString SpeechModelStore::filePath(const SpeechModel &model) const
{
    return m_modelsFolder + QLatin1Char('/') + model.fileName();
}

void SpeechModelStore::refresh()
{
    m_mossEngine = QFileInfo(CTranscribeLibrary::defaultPath()).isFile();
    // One listing of the folder serves all models, so only names present in it go on to the format
    // check.
    const QSet<QString> names = [this] {
        const QStringList list = QDir(m_modelsFolder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
        return QSet<QString>(list.begin(), list.end());
    }();
    QSet<QString> installed;
    QHash<QString, qint64> partial;
    for (const SpeechModel &model : SpeechModel::all()) {
        // A file that fails the check does not count as installed, but its model may still be
        // listed with a partial download.
        if (names.contains(model.fileName()) && ModelFileFormat::isUsableModelFile(filePath(model), model.engine)) {
            installed.insert(model.id);
            continue;
        }
        if (const auto size = FileDownloader::partialSize(filePath(model)))
            partial.insert(model.id, *size);
    }
    // Stored before the signal, so that a handler reads the new set, and signalled only on a real
    // change.
    if (installed != m_installed) {
        m_installed = installed;
        emit installedModelIDsChanged();
    }
    if (partial != m_partialBytes) {
        m_partialBytes = partial;
        emit partialBytesChanged();
    }
}

// Does nothing while the same model is being downloaded. A refused address sets the error and
// starts no task, so no downloadEnded follows.
void SpeechModelStore::download(const SpeechModel &model)
{
    if (m_tasks.contains(model.id))
        return;
    const QString endpoint = m_settings.endpoint ? m_settings.endpoint() : QString();
    const std::optional<QUrl> url = model.downloadURL(endpoint);
    if (!url) {
        // setLastError() clears m_refusedSource, so the address has to be recorded after it.
        setLastError(subtitlesText("无效的 Hugging Face 地址"));
        m_refusedSource = endpoint;
        return;
    }
    // A model runs on the machine: it comes over an encrypted connection, a loopback one aside.
    const QString host = url->host();
    // QUrl returns an IPv6 host without its brackets, hence the bare ::1.
    const bool loopback = host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
    if (url->scheme() != QLatin1String("https") && !(url->scheme() == QLatin1String("http") && loopback)) {
        setLastError(subtitlesText("模型下载地址必须以 https:// 开头"));
        m_refusedSource = endpoint;
        return;
    }
    setLastError(std::nullopt);
    setFailure(model.id, std::nullopt);
    // Starts from the bytes already on disk, so a resumed download that has 200 MB shows 200 MB at
    // once instead of 0.
    setDownload(model.id, DownloadState{m_partialBytes.value(model.id, 0), model.sizeBytes});
    auto running = std::make_shared<Running>();
    // Must precede runDownload(), which looks the entry up to tag its reports. Without it the weak
    // pointer would be empty and the reports would be dropped.
    m_tasks.insert(model.id, running);
    runDownload(QPointer<SpeechModelStore>(this), model, *url, filePath(model), running->source.token());
}

// The arguments are taken by value because they must survive in the coroutine after the caller has
// returned. Failures are caught here and passed on as a value, so that finishDownload() runs for
// success, failure and cancellation alike.
Task<> SpeechModelStore::runDownload(QPointer<SpeechModelStore> store, SpeechModel model, QUrl url, QString destination,
                                     CancelToken token)
{
    std::exception_ptr error;
    bool cancelled = false;
    try {
        const std::weak_ptr<Running> running = store->m_tasks.value(model.id);
        const QString id = model.id;
        const qint64 catalogueSize = model.sizeBytes;
        DownloadProgress progress = [store, running, id, catalogueSize](std::int64_t received, std::int64_t expected) {
            // A posted report can run after the store is gone or after a second download of the
            // same model has begun. Comparing the entries drops it in both cases.
            postToMainThread([store, running, id, catalogueSize, received, expected] {
                // A report that comes after its download ended changes nothing.
                if (!store || running.expired() || store->m_tasks.value(id) != running.lock())
                    return;
                // Without a known total the catalogue size stands in, so progress still has
                // something to be measured against.
                store->setDownload(id, DownloadState{received, expected >= 1 ? expected : catalogueSize});
            });
        };
        DownloadOptions options;
        options.maxAttempts = 4;
        co_await FileDownloader::download(url, destination, std::move(progress), token, options);
        // A server can answer with something other than a model, such as a web page. That file is
        // removed, and the error thrown here is reported like a failed transfer.
        if (!ModelFileFormat::isUsableModelFile(destination, model.engine)) {
            QFile::remove(destination);
            throw AppError(subtitlesText("下载的文件不是有效的模型文件，请检查 Hugging Face 地址。"), QStringLiteral("model_format"));
        }
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (...) {
        error = std::current_exception();
    }
    // The store may have been destroyed during the wait; the QPointer is then null.
    if (store)
        store->finishDownload(model, error, cancelled);
}

void SpeechModelStore::finishDownload(const SpeechModel &model, std::exception_ptr error, bool cancelled)
{
    if (!error && !cancelled && m_settings.chosenModelID && m_settings.storeChosenModelID) {
        // m_installed is still the set from before this download. A chosen model that was
        // installed is kept; if "small" is chosen but missing and "base" has just arrived, "base"
        // becomes the choice.
        const QString chosen = m_settings.chosenModelID();
        if (chosen.isEmpty() || !m_installed.contains(chosen))
            m_settings.storeChosenModelID(model.id);
    }
    if (error) {
        QString description;
        try {
            std::rethrow_exception(error);
        } catch (const AppError &failure) {
            description = failure.userMessage();
        } catch (const std::exception &failure) {
            description = QString::fromUtf8(failure.what());
        } catch (...) {
            rethrowIfCancelled();
            description = subtitlesText("未知错误");
        }
        // A download error already says it failed ("下载失败：HTTP 404…"): say it once.
        const QString failed = subtitlesText(" 下载失败：");
        // The prefix has a leading space to follow the model name, which a description lacks, so
        // the trimmed form is compared: "Tiny" with "下载失败：HTTP 404" becomes "Tiny 下载失败：HTTP 404".
        if (description.startsWith(failed.trimmed()))
            description = description.mid(failed.trimmed().size());
        setFailure(model.id, model.name + failed + description);
        setLastError(model.name + failed + description);
    }
    // The signal comes last: ensureInstalled() wakes on it and looks at m_tasks and m_installed,
    // so the entry must be gone and the folder rescanned by then.
    setDownload(model.id, std::nullopt);
    m_tasks.remove(model.id);
    refresh();
    emit downloadEnded(model.id);
}

// Only asks for the stop. The model stays busy until finishDownload() has run, and a cancelled
// download records no failure.
void SpeechModelStore::cancelDownload(const SpeechModel &model)
{
    if (const auto running = m_tasks.value(model.id))
        running->source.cancel();
}

void SpeechModelStore::discardPartial(const SpeechModel &model)
{
    FileDownloader::removePartialFile(filePath(model));
    refresh();
}

// The results of the removals are not looked at; the rescan shows what is really on disk, so a
// file that could not be removed stays listed as installed.
void SpeechModelStore::deleteModel(const SpeechModel &model)
{
    QFile::remove(filePath(model));
    FileDownloader::removePartialFile(filePath(model));
    refresh();
}

// Joins a download already under way or starts one. Gives false when the download was refused,
// failed or was cancelled, and when the store went away.
Task<bool> SpeechModelStore::ensureInstalled(SpeechModel model)
{
    QPointer<SpeechModelStore> self(this);
    if (!m_installed.contains(model.id))
        download(model);
    // downloadEnded fires for any model, so the loop checks after each signal whether this one is
    // done.
    while (self && self->m_tasks.contains(model.id))
        co_await qCoro(self.data(), &SpeechModelStore::downloadEnded);
    co_return self && self->m_installed.contains(model.id);
}

// The overloads that take an id ignore one that is not in the catalogue.
void SpeechModelStore::download(const QString &id)
{
    if (const auto model = SpeechModel::model(id))
        download(*model);
}

void SpeechModelStore::cancelDownload(const QString &id)
{
    if (const auto model = SpeechModel::model(id))
        cancelDownload(*model);
}

void SpeechModelStore::discardPartial(const QString &id)
{
    if (const auto model = SpeechModel::model(id))
        discardPartial(*model);
}

void SpeechModelStore::deleteModel(const QString &id)
{
    if (const auto model = SpeechModel::model(id))
        deleteModel(*model);
}

// Goes through the catalogue for a stable order, which a QSet does not have.
QStringList SpeechModelStore::installedModelIDList() const
{
    QStringList ids;
    for (const SpeechModel &model : SpeechModel::all())
        if (m_installed.contains(model.id))
            ids.append(model.id);
    return ids;
}

QVariantMap SpeechModelStore::partialBytesMap() const
{
    QVariantMap map;
    for (auto it = m_partialBytes.begin(); it != m_partialBytes.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QVariantMap SpeechModelStore::downloadsMap() const
{
    QVariantMap map;
    for (auto it = m_downloads.begin(); it != m_downloads.end(); ++it)
        map.insert(it.key(), QVariantMap{{QStringLiteral("received"), it->received}, {QStringLiteral("expected"), it->expected}});
    return map;
}

std::optional<QString> SpeechModelStore::downloadFailure(const QString &id) const
{
    const auto found = m_failures.constFind(id);
    if (found == m_failures.constEnd())
        return std::nullopt;
    return *found;
}

// Failures share lastErrorChanged with the general error, so its handlers must reread both. A
// repeated failure is logged again but not signalled.
void SpeechModelStore::setFailure(const QString &id, std::optional<QString> failure)
{
    if (failure) {
        qCWarning(lcSpeech).noquote() << *failure;
        if (m_failures.value(id) == *failure)
            return;
        m_failures.insert(id, *failure);
    } else if (!m_failures.remove(id)) {
        return;
    }
    emit lastErrorChanged();
}

// Withdraws only an error about a refused address, once the address differs from that one. Errors
// from downloads stay, because setting them cleared m_refusedSource.
void SpeechModelStore::sourceChanged()
{
    const QString endpoint = m_settings.endpoint ? m_settings.endpoint() : QString();
    if (m_refusedSource && *m_refusedSource != endpoint)
        setLastError(std::nullopt);
}

void SpeechModelStore::setLastError(std::optional<QString> error)
{
    m_refusedSource.reset();
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

// An absent state removes the entry. Equal states are not signalled, which spares handlers
// repeated reports of the same progress.
void SpeechModelStore::setDownload(const QString &id, std::optional<DownloadState> state)
{
    if (!state) {
        if (m_downloads.remove(id))
            emit downloadsChanged();
        return;
    }
    const auto found = m_downloads.constFind(id);
    if (found != m_downloads.constEnd() && *found == *state)
        return;
    m_downloads.insert(id, *state);
    emit downloadsChanged();
}

} // namespace pelko
