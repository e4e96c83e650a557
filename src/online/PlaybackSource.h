#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

namespace pelko {

// What the player is asked to open: a local file, a remote file or a loopback master
// playlist, with the header fields the site wants on every request for it.
struct PlaybackSource {
    QUrl url;
    QMap<QString, QString> headers;

    bool operator==(const PlaybackSource &) const = default;
};

} // namespace pelko
