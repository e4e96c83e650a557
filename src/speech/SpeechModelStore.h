#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "speech/SpeechModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace pelko {

// What the store needs of the application settings; the shell fills it from AppSettings.
struct SpeechModelSettings {
    std::function<QString()> endpoint;                      // huggingFaceEndpoint
    std::function<QString()> chosenModelID;                 // whisperModelID as stored
    std::function<void(const QString &)> storeChosenModelID; // storeWhisperModelID
};

// Which catalogue models are on the machine; downloads, cancels and removes their files.
// A model is installed when its file lies in the models folder and is whole in its format
// (ModelFileFormat::isUsableModelFile): a damaged whisper file does not count. Main thread only.
class SpeechModelStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList installedModelIDs READ installedModelIDList NOTIFY installedModelIDsChanged)
    Q_PROPERTY(QVariantMap partialBytes READ partialBytesMap NOTIFY partialBytesChanged)
    Q_PROPERTY(QVariantMap downloads READ downloadsMap NOTIFY downloadsChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    struct DownloadState {
        qint64 received = 0;
        qint64 expected = 0;
        bool operator==(const DownloadState &) const = default;
    };

    SpeechModelStore(SpeechModelSettings settings, QString modelsFolder, QObject *parent = nullptr);
    ~SpeechModelStore() override;

    const QSet<QString> &installedModelIDs() const { return m_installed; }
    const QHash<QString, qint64> &partialBytes() const { return m_partialBytes; }
    const QHash<QString, DownloadState> &downloads() const { return m_downloads; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    // Why the last download of this model failed ("MOSS 0.9B 下载失败：…"); none once it is
    // tried again or succeeds. Changes come with lastErrorChanged.
    std::optional<QString> downloadFailure(const QString &id) const;
    const QHash<QString, QString> &downloadFailures() const { return m_failures; }
    // Whether this build can run the model's engine: a whisper model needs the whisper engine,
    // which is compiled only where libwhisper was found. MOSS models are judged when they run.
    bool engineAvailable(const SpeechModel &model) const;
    bool whisperEngineAvailable() const { return m_whisperEngine; }
    // Whether the MOSS engine's library is where the program looks for it; seen again on
    // every refresh.
    bool mossEngineAvailable() const { return m_mossEngineOverride.value_or(m_mossEngine); }
    // Tests stand for a machine with or without it.
    void setMossEngineAvailable(bool available) { m_mossEngineOverride = available; }
    void clearMossEngineOverride() { m_mossEngineOverride.reset(); }
    // Tests stand for a build with or without the whisper engine.
    void setWhisperEngineAvailable(bool available) { m_whisperEngine = available; }
    bool isDownloading(const QString &id) const { return m_tasks.contains(id); }
    QString modelsFolder() const { return m_modelsFolder; }
    QString filePath(const SpeechModel &model) const;

    void refresh();
    void download(const SpeechModel &model);
    void cancelDownload(const SpeechModel &model);
    void discardPartial(const SpeechModel &model);
    void deleteModel(const SpeechModel &model);
    // Downloads when missing, waits for the running download, tells whether it is installed.
    Task<bool> ensureInstalled(SpeechModel model);
    // The model source (the Hugging Face address) was changed: a refusal of the old one goes.
    void sourceChanged();

    // By identifier, for the views; unknown identifiers do nothing.
    Q_INVOKABLE void download(const QString &id);
    Q_INVOKABLE void cancelDownload(const QString &id);
    Q_INVOKABLE void discardPartial(const QString &id);
    Q_INVOKABLE void deleteModel(const QString &id);

    QStringList installedModelIDList() const;
    QVariantMap partialBytesMap() const;
    QVariantMap downloadsMap() const;
    QString lastErrorText() const { return m_lastError.value_or(QString()); }

signals:
    void installedModelIDsChanged();
    void partialBytesChanged();
    void downloadsChanged();
    void lastErrorChanged();
    void downloadEnded(const QString &id);

private:
    struct Running;
    static Task<> runDownload(QPointer<SpeechModelStore> store, SpeechModel model, QUrl url, QString destination,
                              CancelToken token);
    void finishDownload(const SpeechModel &model, std::exception_ptr error, bool cancelled);
    void setLastError(std::optional<QString> error);
    void setFailure(const QString &id, std::optional<QString> failure);
    void setDownload(const QString &id, std::optional<DownloadState> state);

    SpeechModelSettings m_settings;
    QString m_modelsFolder;
    QSet<QString> m_installed;
    QHash<QString, qint64> m_partialBytes;
    QHash<QString, DownloadState> m_downloads;
    std::optional<QString> m_lastError;
    // The source whose refusal lastError tells, if it tells one.
    std::optional<QString> m_refusedSource;
    QHash<QString, QString> m_failures;
    QHash<QString, std::shared_ptr<Running>> m_tasks;
    bool m_whisperEngine = false;
    bool m_mossEngine = false;
    std::optional<bool> m_mossEngineOverride;
};

} // namespace pelko
