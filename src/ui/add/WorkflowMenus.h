#pragma once

#include "settings/ProviderChoice.h"
#include "translation/LLMProviderID.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

class AppSettings;
class SpeechModelStore;

// The entries of the rail's speech-model and translation-model menus: sections with a heading,
// each holding choices. Main thread only.
namespace WorkflowMenus {

// An enabled provider whose endpoint is ready, with its model names (ProviderChoice).
using UsableProvider = ProviderChoice::UsableProvider;
QList<UsableProvider> usableProviders(const AppSettings &settings);

struct Choice {
    QString name;
    QString detail;
    bool checked = false;
    bool operator==(const Choice &) const = default;
};
struct Section {
    QString heading;
    QList<Choice> choices;
    bool operator==(const Section &) const = default;
};

// Whisper, then MOSS, each with its models in catalogue order; `checkedID` carries the mark.
QList<Section> speechModelSections(const SpeechModelStore &models, const QString &checkedID);
// The id of the n-th model over all sections, or none.
std::optional<QString> speechModelAt(int index);

// One section per usable provider; the face's provider and model carry the mark.
QList<Section> translationModelSections(const AppSettings &settings);
// Chooses the n-th model over all sections: the provider becomes the translation provider and
// the model is recorded for it. False when there is no such entry.
bool chooseTranslationModel(AppSettings &settings, int index);

} // namespace WorkflowMenus
} // namespace pelko
