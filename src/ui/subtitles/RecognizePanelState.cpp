/*
 * Prepares the recognition panels' starting choices and texts, and turns a confirmed redo into
 * pipeline steps. Defaults are layered: the settings give a full set of choices, which a redo then
 * overrides with what the track's source recorded. The final choices go into the transcription
 * step, and translation steps follow it when asked for. The functions keep no state between calls.
 */
#include "RecognizePanelState.h"

#include "TrackRowContent.h"
#include "model/SubtitleLanguage.h"
#include "speech/SpeechModel.h"

#include <QCoreApplication>
#include <QLocale>

namespace pelko {

namespace {

QString player(const char *text) { return QCoreApplication::translate("Player", text); }

QString knownModelOr(const std::optional<QString> &id, const QString &fallback)
{
    // The optional is tested before the lookup, so an absent id and one the catalogue lacks both
    // end at the fallback.
    return id && SpeechModel::model(*id) ? *id : fallback;
}

} // namespace

QList<SpeechModelOption> speechModelMenu(const QSet<QString> &installedModelIDs)
{
    QList<SpeechModelOption> options;
    const std::pair<SpeechModel::Engine, QString> sections[] = {{SpeechModel::Engine::Whisper, QStringLiteral("Whisper")},
                                                                {SpeechModel::Engine::Moss, QStringLiteral("MOSS")}};
    for (const auto &[engine, section] : sections) {
        for (const SpeechModel &model : SpeechModel::models(engine)) {
            const QString label = installedModelIDs.contains(model.id) ? model.name : player("%1（需下载）").arg(model.name);
            options << SpeechModelOption{model.id, label, section};
        }
    }
    return options;
}

RecognizeChoices recognizeFirstDefaults(const RecognizeSettings &settings)
{
    // The plain string converts to an optional that holds a value, so here only the catalogue
    // lookup can reject it.
    return {settings.whisperLanguage, knownModelOr(settings.whisperModelID, SpeechModel::defaultModel().id),
            settings.smartLineBreaks};
}

RecognizeChoices recognizeAgainDefaults(const SubtitleTrack &original, const RecognizeSettings &settings)
{
    RecognizeChoices choices = recognizeFirstDefaults(settings);
    // A track that records no source keeps the settings' choices unchanged.
    if (!original.source)
        return choices;
    const SubtitleSource &source = *original.source;
    if (source.spokenLanguage)
        choices.spokenLanguage = *source.spokenLanguage;
    // The fallback is the model already resolved from the settings, so an unknown recorded id
    // leads to the configured model first and to the catalogue default only if that is unknown
    // too.
    choices.model = knownModelOr(source.whisperModel, choices.model);
    if (source.smartLineBreaks)
        choices.smartLineBreaks = *source.smartLineBreaks;
    return choices;
}

bool modelOffersLineBreaks(const QString &modelID)
{
    const std::optional<SpeechModel> model = SpeechModel::model(modelID);
    return !model || model->engine == SpeechModel::Engine::Whisper;
}

QString recognizeAgainTitle(const SubtitleTrack &original)
{
    return player("重新识别 %1").arg(SubtitleLanguage::forCode(original.languageCode).name);
}

QString recognizeAgainNote(bool hasTranslations, bool retranslate)
{
    // The mismatch warning needs translations that will be kept; with none, or with all of them
    // redone, the neutral note applies.
    if (hasTranslations && !retranslate)
        return player("译文是照着现在的原文翻的，不重新翻译，可能会和新原文对不上。");
    return player("新字幕好之前，现在的字幕照常显示。");
}

QString retranslateLabel(const QList<SubtitleTrack> &translations)
{
    QStringList names;
    for (const SubtitleTrack &track : translations) {
        const QString name = SubtitleLanguage::forCode(track.languageCode).name;
        // Compares names rather than codes, since several versions may share a language: English,
        // Japanese, English lists two names in first-seen order.
        if (!names.contains(name))
            names << name;
    }
    return player("完成后重新翻译%1").arg(QLocale().createSeparatedList(names));
}

QList<PipelineStep> redoRecognitionSteps(const MediaItem &item, const RecognizeChoices &choices, bool retranslate,
                                         const TranslationDefaults &defaults)
{
    // Transcription leads the list because the translations that follow are to be made from its
    // new text.
    QList<PipelineStep> result{steps::Transcribe{choices.spokenLanguage, choices.model, choices.smartLineBreaks}};
    if (!retranslate)
        return result;
    const QList<SubtitleTrack> tracks = item.subtitleTracks();
    for (const SubtitleTrack &track : retranslatableTracks(item)) {
        // Each into its own version: the recorded settings find the track's own variant.
        for (PipelineStep &step : retranslateOutdatedSteps(track, tracks, defaults)) {
            // Only a Translate step has the variant set; other kinds of step are passed on as they
            // came.
            if (auto *translate = std::get_if<steps::Translate>(&step))
                translate->options.variant = track.variant;
            result << step;
        }
    }
    return result;
}

} // namespace pelko
