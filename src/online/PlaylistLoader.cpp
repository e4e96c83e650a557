/*
 * Serves a set of in-memory playlists to the player over HTTP on this machine. The constructor
 * makes a random token, registers the route and opens the port; url then builds addresses from the
 * port and token, and the route accepts only those. The server lives as long as the object, so its
 * owner must keep it while the player reads.
 */
#include "online/PlaylistLoader.h"

#include "common/AppError.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QRandomGenerator>

namespace pelko {
namespace {

QString randomToken()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // Fills the 16 bytes as four 32-bit words; in hex they make 32 characters that need no
    // escaping in a URL path.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

PlaylistLoader::PlaylistLoader(StreamPlaylists::PlaylistSet playlists, QObject *parent)
    : QObject(parent), m_playlists(std::move(playlists)), m_token(randomToken()),
      m_server(std::make_unique<QHttpServer>())
{
    m_server->route(QStringLiteral("/<arg>/<arg>"), [this](const QString &token, const QString &name) {
        const auto found = m_playlists.constFind(name);
        // A wrong token and an unknown name get the same answer.
        if (token != m_token || found == m_playlists.constEnd())
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        // The whole text for every request, ranged or not.
        return QHttpServerResponse(QByteArrayLiteral("application/vnd.apple.mpegurl"), found->toUtf8());
    });
    // Port 0 lets the system pick a free port, so several loaders can run side by side; a returned
    // 0 means listening failed.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw AppError(QCoreApplication::translate("Player", "无法打开本机播放端口"), QStringLiteral("stream_loopback"));
}

PlaylistLoader::~PlaylistLoader() = default;

QUrl PlaylistLoader::url(const QString &name) const
{
    // The token and name go in with one arg call, so a "%1" inside a name is not taken for a
    // placeholder.
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2/%3").arg(m_port).arg(m_token, name));
}

} // namespace pelko
