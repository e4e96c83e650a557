/*
 * Builds the sections of the speech-model and translation-model menus and turns a chosen position
 * back into a model. Positions run on from one section to the next and leave headings out, so each
 * lookup has to walk the same models in the same order as the function that built the menu.
 * Nothing is cached: the lists are made anew on each call.
 */
#include "WorkflowMenus.h"

#include "common/TextFormat.h"
#include "settings/AppSettings.h"
#include "settings/ProviderChoice.h"
#include "speech/SpeechModel.h"
#include "speech/SpeechModelStore.h"
#include "translation/LLMEndpoint.h"
#include "translation/LLMProviderPreset.h"

#include <QCoreApplication>

namespace pelko::WorkflowMenus {

namespace {
QString downloadsText(const char *text) { return QCoreApplication::translate("Downloads", text); }

QString modelDetail(const SpeechModel &model, bool installed)
{
    // The two-argument arg fills both places in one pass, so a percent sign in the summary is not
    // taken for a placeholder.
    QString detail = installed
                         ? downloadsText("%1 · 已下载 · %2").arg(formatByteCount(model.sizeBytes), model.summary)
                         : formatByteCount(model.sizeBytes) + QStringLiteral(" · ") + model.summary;
    if (model.engine == SpeechModel::Engine::Moss)
        detail = downloadsText("识别说话人") + QStringLiteral(" · ") + detail;
    return detail;
}

QList<SpeechModel> modelsInMenuOrder()
{
    // Must keep the engine order of speechModelSections, since speechModelAt counts through this
    // list by position.
    return SpeechModel::models(SpeechModel::Engine::Whisper) + SpeechModel::models(SpeechModel::Engine::Moss);
}

LLMProviderID faceProvider(const AppSettings &settings)
{
    // The active provider comes first; where there is none, the stored choice still gives the menu
    // a face.
    return settings.providers()->activeTranslationProvider().value_or(settings.providers()->translationProvider());
}
} // namespace

QList<UsableProvider> usableProviders(const AppSettings &settings)
{
    return ProviderChoice::usableProviders(*settings.providers());
}

QList<Section> speechModelSections(const SpeechModelStore &models, const QString &checkedID)
{
    QList<Section> sections;
    for (const auto &[engine, heading] : {std::pair{SpeechModel::Engine::Whisper, "Whisper"},
                                          std::pair{SpeechModel::Engine::Moss, "MOSS"}}) {
        Section section{QString::fromLatin1(heading), {}};
        for (const SpeechModel &model : SpeechModel::models(engine))
            section.choices << Choice{model.name, modelDetail(model, models.installedModelIDs().contains(model.id)),
                                      model.id == checkedID};
        if (!section.choices.isEmpty())
            sections << section;
    }
    return sections;
}

std::optional<QString> speechModelAt(int index)
{
    const QList<SpeechModel> all = modelsInMenuOrder();
    if (index < 0 || index >= all.size())
        return std::nullopt;
    return all[index].id;
}

QList<Section> translationModelSections(const AppSettings &settings)
{
    const LLMProviderID current = faceProvider(settings);
    const QString currentModel = settings.providers()->modelForProvider(current);
    QList<Section> sections;
    for (const UsableProvider &entry : usableProviders(settings)) {
        Section section{LLMProviderPreset::byID(entry.provider).name, {}};
        // Provider and model both have to match, since two providers may offer a model of the same
        // name.
        for (const QString &model : entry.models)
            section.choices << Choice{model, {}, entry.provider == current && model == currentModel};
        sections << section;
    }
    return sections;
}

bool chooseTranslationModel(AppSettings &settings, int index)
{
    for (const UsableProvider &entry : usableProviders(settings)) {
        // With providers of 3 and 2 models, index 4 passes the first, becomes 1 and picks the
        // second model of the second; index 5 runs off the end and gives false.
        if (index < entry.models.size()) {
            // A negative index is below any size, so it lands here at the first provider and is
            // turned away before it is used.
            if (index < 0)
                return false;
            // The loop walks a list returned by value, so these writes cannot pull `entry` out
            // from under it.
            settings.providers()->storeTranslationProvider(entry.provider);
            settings.providers()->setModelForProvider(entry.models[index], entry.provider);
            return true;
        }
        index -= int(entry.models.size());
    }
    return false;
}

} // namespace pelko::WorkflowMenus
