#pragma once

#include "TranslationVersions.h"
#include "model/SubtitleLanguage.h"
#include "model/SubtitleTrack.h"
#include "translation/LLMProviderID.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// A provider and one of its models, as the translation panels' model picker chooses them.
struct ModelChoice {
    LLMProviderID provider = LLMProviderID::OpenAI;
    QString model;

    bool operator==(const ModelChoice &) const = default;
};

struct ProviderGroup {
    LLMProviderID provider = LLMProviderID::OpenAI;
    QStringList models;

    bool operator==(const ProviderGroup &) const = default;
};

// The picker's entries: a flat list for one group, a section per provider (its preset's
// name) for more. Model texts are shown as they stand.
struct ModelOption {
    ModelChoice choice;
    QString section;

    bool operator==(const ModelOption &) const = default;
};
QList<ModelOption> providerModelMenu(const QList<ProviderGroup> &groups);

// The translate-again picker: the enabled providers (a recorded one that is no longer enabled
// first), each with the recorded model, the configured one, the preset's and the current choice.
QList<ProviderGroup> translateAgainModelGroups(const SubtitleTrack &track, const QList<LLMProviderID> &enabled,
                                               const std::optional<ModelChoice> &choice,
                                               const TranslationDefaults &defaults);
// The new-translation picker: the enabled providers, or the stored one when none is.
QList<ProviderGroup> newTranslationModelGroups(const QList<LLMProviderID> &enabled, const TranslationDefaults &defaults);

struct TranslateChoices {
    std::optional<ModelChoice> choice;
    bool fullContext = true;
    QString language; // the new-translation panel only

    bool operator==(const TranslateChoices &) const = default;
};

// What the panels start with: the recorded provider and model (else the active provider's),
// the recorded full-context choice (else the setting).
TranslateChoices translateAgainDefaults(const SubtitleTrack &track, const TranslationDefaults &defaults,
                                        bool settingFullContext);
TranslateChoices newTranslationDefaults(const QList<SubtitleLanguage> &languages, const TranslationDefaults &defaults,
                                        bool settingFullContext);

QString translateAgainTitle(const SubtitleTrack &track);

} // namespace pelko
