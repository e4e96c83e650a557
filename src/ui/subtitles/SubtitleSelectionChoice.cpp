/*
 * Turns a click in the subtitle popover into plain values for the caller to store; nothing is
 * written here. chooseTrack builds the new selection, bilingualOption decides whether a row offers
 * the second line, and toggledBilingual flips that choice. All three treat a secondary setting
 * equal to SubtitleTrack::originalID() as on and any other value as off.
 */
#include "SubtitleSelectionChoice.h"

#include "model/SubtitleLanguage.h"

namespace pelko {

namespace {

bool isOriginalTrack(const SubtitleTrack &track, const std::optional<SubtitleTrack> &original)
{
    // Without an original track this is false for every track, so callers still test `original` on
    // its own before pairing with it.
    return original && *original == track;
}

} // namespace

TrackChoice chooseTrack(PopoverPlace place, const SubtitleTrack &track, const MediaItem &item,
                        const QString &secondarySetting)
{
    const std::optional<SubtitleTrack> original = item.originalTrack();
    const bool chosenIsOriginal = isOriginalTrack(track, original);
    // The original is selected by its shared token, not its own id, so the choice can be compared
    // with originalID().
    const QString primary = chosenIsOriginal ? SubtitleTrack::originalID() : track.id();
    std::optional<QString> secondary;
    if (place == PopoverPlace::studio) {
        if (!chosenIsOriginal && original)
            secondary = SubtitleTrack::originalID();
        return {{primary, secondary}, std::nullopt};
    }
    // The original is never paired with itself; both lines would show the same text.
    if (secondarySetting == SubtitleTrack::originalID() && !chosenIsOriginal && original)
        secondary = SubtitleTrack::originalID();
    return {{primary, secondary}, primary};
}

std::optional<BilingualOption> bilingualOption(PopoverPlace place, const std::optional<SubtitleTrack> &rowTrack,
                                               const QString &rowToken, const SubtitleSelection &selection,
                                               const MediaItem &item, const QString &secondarySetting)
{
    const std::optional<SubtitleTrack> original = item.originalTrack();
    if (place == PopoverPlace::studio || !rowTrack || isOriginalTrack(*rowTrack, original) || !original)
        return std::nullopt;
    if (selection.primary != rowToken)
        return std::nullopt;
    // The chip follows the setting, not selection.secondary.
    return BilingualOption{secondarySetting == SubtitleTrack::originalID(),
                           SubtitleLanguage::forCode(original->languageCode).name};
}

BilingualToggle toggledBilingual(const SubtitleSelection &selection, const MediaItem &item,
                                 const QString &secondarySetting)
{
    const QString setting = secondarySetting == SubtitleTrack::originalID() ? QString() : SubtitleTrack::originalID();
    const std::optional<SubtitleTrack> shown = item.track(selection.primary.value_or(QString()));
    std::optional<QString> secondary;
    // The setting flips even when no second line can be added, as when the first line is the
    // original.
    if (setting == SubtitleTrack::originalID() && shown && !isOriginalTrack(*shown, item.originalTrack()))
        secondary = SubtitleTrack::originalID();
    return {setting, {selection.primary, secondary}};
}

} // namespace pelko
