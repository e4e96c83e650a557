#pragma once

#include "TranslationVersions.h"
#include "model/MediaItem.h"
#include "model/SubtitleTrack.h"
#include "pipeline/PipelineStep.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pelko {

// The three choices of the recognition panels.
struct RecognizeChoices {
    QString spokenLanguage = QStringLiteral("auto");
    QString model;
    bool smartLineBreaks = false;

    bool operator==(const RecognizeChoices &) const = default;
};

// One entry of the speech-model picker: sections "Whisper" then "MOSS", catalogue order; a
// model not yet on the machine reads "<name>（需下载）".
struct SpeechModelOption {
    QString id;
    QString label;
    QString section;

    bool operator==(const SpeechModelOption &) const = default;
};

QList<SpeechModelOption> speechModelMenu(const QSet<QString> &installedModelIDs);

// The settings the panels start from.
struct RecognizeSettings {
    QString whisperLanguage;
    QString whisperModelID;
    bool smartLineBreaks = false;
};

// A first recognition starts from the settings; a redo from what the track recorded, then the
// settings. A model id the catalogue does not know falls back to the default model.
RecognizeChoices recognizeFirstDefaults(const RecognizeSettings &settings);
RecognizeChoices recognizeAgainDefaults(const SubtitleTrack &original, const RecognizeSettings &settings);

// Whisper models (and unknown ids) cut lines smartly; MOSS models do not offer it.
bool modelOffersLineBreaks(const QString &modelID);

QString recognizeAgainTitle(const SubtitleTrack &original);
QString recognizeAgainNote(bool hasTranslations, bool retranslate);
// "完成后重新翻译" followed by the languages' names, each once, in the locale's list form.
QString retranslateLabel(const QList<SubtitleTrack> &translations);

// A redo of the original: the recognition, then (with `retranslate`) each translation again
// into its own version with the settings it was made with.
QList<PipelineStep> redoRecognitionSteps(const MediaItem &item, const RecognizeChoices &choices, bool retranslate,
                                         const TranslationDefaults &defaults);

} // namespace pelko
