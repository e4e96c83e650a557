#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pelko {

// What ThumbnailView shows for a film or job: the seeded placeholder colour at once, then the
// local cover, else the remote one (fetched only over http and https), else for audio the seeded
// audio cover. Whatever the caches already hold shows on the first frame, without a fade; files
// are read and covers downloaded only by the load, which restarts when either URL changes.
// Main thread.
class ThumbnailLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl localURL READ localURL WRITE setLocalURL NOTIFY localURLChanged)
    Q_PROPERTY(QUrl remoteURL READ remoteURL WRITE setRemoteURL NOTIFY remoteURLChanged)
    Q_PROPERTY(QString seed READ seed WRITE setSeed NOTIFY seedChanged)
    Q_PROPERTY(bool isAudio READ isAudio WRITE setIsAudio NOTIFY isAudioChanged)
    Q_PROPERTY(QColor placeholderColor READ placeholderColor NOTIFY seedChanged)
    // QImage values (as variants, which QML passes on to CoverImage unchanged).
    Q_PROPERTY(QVariant localImage READ localImageValue NOTIFY imagesChanged)
    Q_PROPERTY(QVariant remoteImage READ remoteImageValue NOTIFY imagesChanged)
    // Which layer shows over the placeholder.
    Q_PROPERTY(Layer layer READ layer NOTIFY imagesChanged)
    // The remote cover arrived by download (it fades in) rather than from a cache.
    Q_PROPERTY(bool remoteFades READ remoteFades NOTIFY imagesChanged)

public:
    enum class Layer { None, Local, Remote, AudioCover };
    Q_ENUM(Layer)

    // The caches, replaceable in tests; by default the shared caches of the library.
    struct Sources {
        std::function<std::optional<QImage>(const QString &path)> cachedLocal;
        std::function<Task<std::optional<QImage>>(QString path)> loadLocal;
        std::function<std::optional<QImage>(const QUrl &url)> cachedRemote;
        std::function<Task<std::optional<QImage>>(QUrl url)> loadRemote;
    };
    static Sources sharedSources();

    explicit ThumbnailLoader(QObject *parent = nullptr);
    ThumbnailLoader(Sources sources, QObject *parent = nullptr);

    static QColor placeholderColor(const QString &seed);
    static int placeholderIndex(const QString &seed);
    static bool isFetchable(const QUrl &remote);

    QUrl localURL() const { return m_localURL; }
    void setLocalURL(const QUrl &url);
    QUrl remoteURL() const { return m_remoteURL; }
    void setRemoteURL(const QUrl &url);
    QString seed() const { return m_seed; }
    void setSeed(const QString &seed);
    bool isAudio() const { return m_isAudio; }
    void setIsAudio(bool isAudio);
    QColor placeholderColor() const { return placeholderColor(m_seed); }
    QImage localImage() const { return m_localImage.value_or(QImage()); }
    QImage remoteImage() const { return m_remoteImage.value_or(QImage()); }
    QVariant localImageValue() const { return QVariant::fromValue(localImage()); }
    QVariant remoteImageValue() const { return QVariant::fromValue(remoteImage()); }
    Layer layer() const;
    bool remoteFades() const { return m_remoteFades; }
    bool isLoading() const { return m_loading; }

signals:
    void localURLChanged();
    void remoteURLChanged();
    void seedChanged();
    void isAudioChanged();
    void imagesChanged();
    void loadFinished();

private:
    void restart();
    Task<> load(QUrl local, QUrl remote, CancelToken token);
    Task<> loadRemote(QUrl remote, CancelToken token);

    Sources m_sources;
    QUrl m_localURL;
    QUrl m_remoteURL;
    QString m_seed;
    bool m_isAudio = false;
    std::optional<QImage> m_localImage;
    std::optional<QImage> m_remoteImage;
    bool m_remoteFades = false;
    bool m_loading = false;
    bool m_restartQueued = false;
    CancelSource m_load;
};

} // namespace pelko
