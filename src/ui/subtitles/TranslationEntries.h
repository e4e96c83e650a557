#pragma once

#include "model/MediaItem.h"
#include "model/SubtitleLanguage.h"
#include "model/SubtitleTrack.h"
#include "pipeline/SubtitleWork.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The row identity of a work: "original" for a recognition, else its language code with
// "#" and the variant when it has one. Unlike SubtitleWork::id, no job id is part of it.
QString workTrackID(const SubtitleWork &work);

// One row of the popover's translated group: a saved track, a work still making one, or both.
struct TranslationEntry {
    QString code;  // language code
    QString token; // row identity: the track id
    std::optional<SubtitleTrack> track;
    std::optional<SubtitleWork> work;
};

// The film's translated tracks in stored order, each with its work, then every translation
// work without a track, placed after the last row of its language (else at the end).
QList<TranslationEntry> translationEntries(const MediaItem &item, const QList<SubtitleWork> &works);

// The built-in languages, in table order, that the film has no track of and no work towards:
// what "添加译文" and "新的译文" offer.
QList<SubtitleLanguage> missingLanguages(const MediaItem &item, const QList<SubtitleWork> &works);

// The popover's open inline panel after toggling `key`: the key, or none when it was open.
std::optional<QString> toggledPanel(const std::optional<QString> &expanded, const QString &key);

// Keys of `expanded` besides row tokens.
inline QString recognizeOriginalKey() { return QStringLiteral("recognize-original"); }
inline QString newTranslationKey() { return QStringLiteral("new-translation"); }

} // namespace pelko
