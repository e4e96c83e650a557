#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// A video found on a page, by the browser or by a yt-dlp probe.
struct FoundVideo {
    QString url; // handed to yt-dlp to download or play the video
    std::optional<QString> title;
    std::optional<double> duration; // seconds
    std::optional<QString> thumbnail;
    std::optional<QString> referer; // the page the browser found it on; never set by a probe
    bool isGeneric = false;         // the page read generically by yt-dlp (its own media elements)

    bool operator==(const FoundVideo &) const = default;

    // The probe's JSON: the page's entries one level deep (first URL wins, entries without a
    // URL left out; an entry of the page's own address stands by its medium's), or the page
    // itself when it has no "entries". Throws YtDlpDecodeError.
    static QList<FoundVideo> decodeProbe(const QByteArray &output, const QString &pageURL);

    // The first thumbnail at least 320 wide (by width, ascending), else the widest; without
    // widths "thumbnail", else the last listed. Throws YtDlpDecodeError for malformed entries.
    static std::optional<QString> bestThumbnail(const QJsonObject &info);

    QJsonObject toJson() const;
};

} // namespace pelko
