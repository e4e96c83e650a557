#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace pelko {

class MediaItem;

// The facts of the film information panel, computed afresh from the film each time.
namespace FilmInfo {

// "YOUTUBE · UPLOADER · 1:02:05": source, uploader and duration, each left out when absent.
QString metaLine(const MediaItem &item);

struct Fact {
    QString label;
    QString value;
    QUrl link;        // the source page; only http and https
    QString revealPath; // a path shown in the file manager on click
    bool warning = false;
    bool operator==(const Fact &) const = default;
};

QList<Fact> facts(const MediaItem &item);

// What the file manager selects for the film: its video while it can play, else its folder.
QString revealTarget(const MediaItem &item);

} // namespace FilmInfo
} // namespace pelko
