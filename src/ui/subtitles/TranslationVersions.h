#pragma once

#include "model/SubtitleTrack.h"
#include "pipeline/PipelineStep.h"
#include "translation/LLMProviderID.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace pelko {

class AppSettings;

// The translation settings a track falls back to when it recorded none.
struct TranslationDefaults {
    std::optional<LLMProviderID> activeProvider; // AppSettings::activeTranslationProvider
    LLMProviderID storedProvider = LLMProviderID::OpenAI; // the setting "translationProvider"
    std::function<QString(LLMProviderID)> modelForProvider;

    static TranslationDefaults of(const AppSettings &settings);
};

// Made by translation: origin translated, or no origin and not the original.
bool countsAsTranslation(const SubtitleTrack &track);
// The recorded provider when it is a known raw value, else the active one (may be none).
std::optional<LLMProviderID> effectiveProvider(const SubtitleTrack &track, const TranslationDefaults &defaults);
// The recorded model, else the configured model of `provider`.
QString effectiveModel(const SubtitleTrack &track, LLMProviderID provider, const TranslationDefaults &defaults);

// The track is a translation made with `provider` and `model`.
bool matchesTranslation(const SubtitleTrack &track, LLMProviderID provider, const QString &model,
                        const TranslationDefaults &defaults);

// The variant a translation of `track`'s language with `provider` and `model` is saved under:
// the track's own when it matches, else that of a version of `tracks` made so, else a new
// one. A new one never equals the variant of another version of the language, so it never
// replaces a version made with other settings whose name folds to the same text.
std::optional<QString> translationVariant(const SubtitleTrack &track, LLMProviderID provider, const QString &model,
                                          const QList<SubtitleTrack> &tracks, const TranslationDefaults &defaults);

// The note of a translation's redo panel for the choice made in it (none: nothing chosen):
// whether the redo replaces this track, replaces another version, or saves a new one.
QString translateAgainNote(const SubtitleTrack &track, std::optional<std::pair<LLMProviderID, QString>> choice,
                           const QList<SubtitleTrack> &versions, const TranslationDefaults &defaults);

// The outdated translation `track` made again with the settings it recorded, into the
// version that replaces it.
QList<PipelineStep> retranslateOutdatedSteps(const SubtitleTrack &track, const QList<SubtitleTrack> &tracks,
                                             const TranslationDefaults &defaults);

// A redo of `track` chosen in its panel: a fresh translation.
QList<PipelineStep> translateAgainSteps(const SubtitleTrack &track, LLMProviderID provider, const QString &model,
                                        bool fullContext, const QList<SubtitleTrack> &tracks,
                                        const TranslationDefaults &defaults);

} // namespace pelko
