#pragma once

#include "online/StreamPlaylists.h"

#include <QObject>
#include <QUrl>

#include <memory>

class QHttpServer;

namespace pelko {

// Serves one fixed playlist set to the player over HTTP on 127.0.0.1, under a random token
// that is part of every path: only someone who was handed the master URL can read the
// playlists (they name the site's media URLs). Any other path is answered 404. Lives on the
// main thread; the set never changes after creation.
class PlaylistLoader : public QObject {
    Q_OBJECT
public:
    // Throws AppError when no loopback port can be opened.
    explicit PlaylistLoader(StreamPlaylists::PlaylistSet playlists, QObject *parent = nullptr);
    ~PlaylistLoader() override;

    const StreamPlaylists::PlaylistSet &playlists() const { return m_playlists; }
    quint16 port() const { return m_port; }
    QUrl url(const QString &name) const;
    QUrl masterURL() const { return url(QStringLiteral("master.m3u8")); }

private:
    StreamPlaylists::PlaylistSet m_playlists;
    QString m_token;
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
};

} // namespace pelko
