#pragma once

#include "SubtitleSelectionChoice.h"
#include "model/MediaItem.h"
#include "model/SubtitleSelection.h"
#include "model/SubtitleTrack.h"
#include "pipeline/SubtitleWork.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The inline panel under a track row while the popover's open key is the row's token.
enum class RowPanel { none, failure, translateAgain, recognizeAgain };

// What one row of the popover shows besides its status line.
struct TrackRowContent {
    QString badge;
    QString title;
    bool isOn = false;
    bool canRedo = false;
    RowPanel panel = RowPanel::none; // the panel it opens; shown only while expanded

    bool operator==(const TrackRowContent &) const = default;
};

struct TrackRowInput {
    std::optional<SubtitleTrack> track;
    std::optional<QString> code; // none for the original row
    QString token;
    std::optional<SubtitleWork> work;
    bool isOriginal = false;
    QList<SubtitleWork> works;
    PopoverPlace place = PopoverPlace::player;
    SubtitleSelection selection;           // the player's
    SubtitleSelection transcriptSelection; // the studio's
    bool hasPlayableVideo = false;
    bool hasActiveJob = false; // a download, recognition or translation of the film is unfinished
};

TrackRowContent trackRowContent(const TrackRowInput &row, const MediaItem &item);

// A redo is offered: the original row when the film plays and has no job under way, a
// translation row when an original exists and no recognition is running or waiting.
bool canRedoRow(bool isOriginal, const QList<SubtitleWork> &works, const MediaItem &item, bool hasPlayableVideo,
                bool hasActiveJob);

// What the original's redo panel may translate again: the non-original tracks made by
// translation (or of no recorded origin), in stored order.
QList<SubtitleTrack> retranslatableTracks(const MediaItem &item);
// The translate-again panel's versions: every non-original track of `track`'s language.
QList<SubtitleTrack> versionsOf(const MediaItem &item, const SubtitleTrack &track);

} // namespace pelko
