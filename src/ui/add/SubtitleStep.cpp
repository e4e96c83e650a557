/*
 * Maps a click on either row to the next plan; the toggles read the stored plan, map it and write
 * the result back.
 */
#include "SubtitleStep.h"

#include "settings/AppSettings.h"

namespace pelko::SubtitleStep {

// Tested against None, so that Translated counts as transcribed too.
bool transcriptionSelected(DownloadSubtitlePlan plan) { return plan != DownloadSubtitlePlan::None; }
bool translationSelected(DownloadSubtitlePlan plan) { return plan == DownloadSubtitlePlan::Translated; }

DownloadSubtitlePlan afterTranscriptionClick(DownloadSubtitlePlan plan)
{
    return plan == DownloadSubtitlePlan::None ? DownloadSubtitlePlan::Original : DownloadSubtitlePlan::None;
}

DownloadSubtitlePlan afterTranslationClick(DownloadSubtitlePlan plan)
{
    // Clearing translation leaves Original, so the transcription row stays ticked; setting it from
    // None ticks both rows.
    return plan == DownloadSubtitlePlan::Translated ? DownloadSubtitlePlan::Original : DownloadSubtitlePlan::Translated;
}

void toggleTranscription(AppSettings &settings)
{
    settings.setDownloadSubtitlePlan(afterTranscriptionClick(settings.downloadSubtitlePlan()));
}

void toggleTranslation(AppSettings &settings)
{
    settings.setDownloadSubtitlePlan(afterTranslationClick(settings.downloadSubtitlePlan()));
}

void skip(AppSettings &settings) { settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::None); }

} // namespace pelko::SubtitleStep
