#pragma once

#include "model/Clip.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

namespace pelko {

// One clip and the file its export writes.
struct ClipOutput {
    Clip clip;
    QUrl url;
    bool operator==(const ClipOutput &) const = default;
};

// Chooses output files inside one folder that collide with nothing: not with each other, not
// with a file on disk, and not with an output that a queued or running render will write later
// (those files do not exist yet, so the disk alone cannot tell). Names compare in lower case.
// Files beside an output (the sidecar SRT of a render) must be free too, so a user's SRT is
// never overwritten; the numbers of an output and its sidecar always match.
class ExportOutputNames {
public:
    // `reservedPaths`: absolute paths of outputs still to be written, sidecars included.
    ExportOutputNames(QString folder, const QSet<QString> &reservedPaths);

    // `besideExtensions`: extensions of files written next to the output ("srt").
    QString take(const QString &title, const QString &extension, const QStringList &besideExtensions = {});

    // A file written beside `outputPath`, an output named elsewhere (a save panel): the output's
    // name with `extension` while that is free, else numbered " 2", " 3" … like `take`, passing
    // over numbers whose output name is taken too, so the file never looks like another
    // output's pair. `outputPath` must lie in `folder()`.
    QString takeBeside(const QString &outputPath, const QString &extension);

    QString folder() const { return m_folder; }

private:
    bool isFree(const QString &candidate, const QString &extension, const QStringList &besideExtensions) const;
    bool isFreePath(const QString &path) const;

    QString m_folder;
    QSet<QString> m_taken; // lower-cased absolute paths
};

// One output per clip, named "<film> · <clip>" with " 2", " 3" … where taken, in the clips' order.
QList<ClipOutput> exportOutputURLs(const QList<Clip> &clips, const QString &filmTitle, const QString &folder,
                                   const QString &extension, const QSet<QString> &reservedPaths = {},
                                   const QStringList &besideExtensions = {});

// The clips an export can render: those whose end lies after their start. The others are
// `skipped`, in order, so that the user can be told.
struct ExportableClips {
    QList<Clip> clips;
    QList<Clip> skipped;
};
ExportableClips exportableClips(const QList<Clip> &clips);

// The note for skipped clips ("已跳过 1 个没有时长的片段：…"), empty when none was skipped.
QString skippedClipsNote(const QList<Clip> &skipped);

} // namespace pelko
