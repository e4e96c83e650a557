#pragma once

#include "model/MediaItem.h"
#include "model/SubtitleSelection.h"
#include "model/SubtitleTrack.h"

#include <QString>

#include <optional>

namespace pelko {

// Where the subtitle popover is shown: the player's full form or the studio's narrow one.
enum class PopoverPlace { player, studio };

// What choosing a track writes: the player's new selection and, in the player only, the
// value for the setting "primarySubtitleLanguage" (written even when unchanged).
struct TrackChoice {
    SubtitleSelection selection;
    std::optional<QString> primarySetting;

    bool operator==(const TrackChoice &) const = default;
};

// Choosing `track` as the first line. The studio always pairs a translation with the
// original; the player does so only when "secondarySubtitleLanguage" is "original".
TrackChoice chooseTrack(PopoverPlace place, const SubtitleTrack &track, const MediaItem &item,
                        const QString &secondarySetting);

// The bilingual chip of a row: shown only on the selected translated row of the player, for
// a film with an original track.
struct BilingualOption {
    bool isOn = false;
    QString originalName; // the original language's name

    bool operator==(const BilingualOption &) const = default;
};

std::optional<BilingualOption> bilingualOption(PopoverPlace place, const std::optional<SubtitleTrack> &rowTrack,
                                               const QString &rowToken, const SubtitleSelection &selection,
                                               const MediaItem &item, const QString &secondarySetting);

// Switching the bilingual second line: the new "secondarySubtitleLanguage" ("original" or
// empty) and the selection with the first line kept.
struct BilingualToggle {
    QString secondarySetting;
    SubtitleSelection selection;

    bool operator==(const BilingualToggle &) const = default;
};

BilingualToggle toggledBilingual(const SubtitleSelection &selection, const MediaItem &item,
                                 const QString &secondarySetting);

} // namespace pelko
