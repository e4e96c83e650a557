#pragma once

#include "model/SubtitleChoices.h"

namespace pelko {

class AppSettings;

// The subtitle step's two rows act as check boxes over one three-valued plan: translation
// implies transcription, and clearing transcription clears both.
namespace SubtitleStep {

bool transcriptionSelected(DownloadSubtitlePlan plan);
bool translationSelected(DownloadSubtitlePlan plan);
DownloadSubtitlePlan afterTranscriptionClick(DownloadSubtitlePlan plan);
DownloadSubtitlePlan afterTranslationClick(DownloadSubtitlePlan plan);

// Store the new plan at once; "暂不需要" stores none before the flow continues.
void toggleTranscription(AppSettings &settings);
void toggleTranslation(AppSettings &settings);
void skip(AppSettings &settings);

} // namespace SubtitleStep
} // namespace pelko
