// The subtitle popover's inline panels: which one opens, the values it starts with, its
// texts as the user changes it, and the job its confirm submits.
#include "SubtitlePopover.h"

#include "FailureText.h"
#include "SubtitleJobRecipe.h"
#include "TrackRowContent.h"
#include "settings/AppSettings.h"
#include "speech/SpeechModel.h"
#include "speech/SpeechModelStore.h"
#include "speech/WhisperError.h"

#include <QCoreApplication>

namespace pelko {

namespace {

// Looks the text up in the "Player" translation context, whatever class calls it, and at the time
// of the call. Without a translation Qt returns the source text itself.
QString playerText(const char *text) { return QCoreApplication::translate("Player", text); }

// The values of "kind" in the panel map, on which updatePanelTexts() and confirmPanel() branch.
// They must stay distinct; failure has no branch in confirmPanel(), so confirming that card does
// nothing.
const QString recognizeFirst = QStringLiteral("recognizeFirst");
const QString recognizeAgain = QStringLiteral("recognizeAgain");
const QString translateAgain = QStringLiteral("translateAgain");
const QString newTranslation = QStringLiteral("newTranslation");
const QString failure = QStringLiteral("failure");

// Packs a choice into one string a picker can hold: provider "p" and model "m" become "p", a tab,
// "m". No choice gives a null string, which parseChoice() turns back into no choice because it has
// no tab.
QString choiceValue(const std::optional<ModelChoice> &choice)
{
    return choice ? rawValue(choice->provider) + QLatin1Char('\t') + choice->model : QString();
}

// The inverse of choiceValue(). It splits at the first tab, so a model name may contain further
// tabs but a provider's raw value may not. A missing tab or an unknown provider yields no choice;
// an empty model name is accepted.
std::optional<ModelChoice> parseChoice(const QString &value)
{
    const qsizetype tab = value.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return std::nullopt;
    const std::optional<LLMProviderID> provider = parseRaw<LLMProviderID>(value.left(tab));
    if (!provider)
        return std::nullopt;
    return ModelChoice{*provider, value.mid(tab + 1)};
}

// Keeps the menu's order. The "value" of the picked entry comes back through
// setPanelValue("choice"), so it has to be in the form parseChoice() reads.
QVariantList options(const QList<ModelOption> &menu)
{
    QVariantList list;
    for (const ModelOption &option : menu)
        // The picker has no section headings: a model of several providers' reads "<provider> · <model>".
        list << QVariantMap{{"value", choiceValue(option.choice)},
                            {"label", option.section.isEmpty() ? option.choice.model
                                                               : option.section + QStringLiteral(" · ") + option.choice.model},
                            {"section", option.section}};
    return list;
}

RecognizeSettings recognizeSettings(const AppSettings *settings)
{
    // The settings object is held weakly and may be unset or gone; the panel then starts with
    // automatic language, the default speech model and no smart line breaks.
    if (!settings)
        return {QStringLiteral("auto"), SpeechModel::defaultModel().id, false};
    return {settings->whisperLanguage(), settings->whisperModelID(), settings->smartLineBreaks()};
}

} // namespace

// Chooses the panel for m_expanded and loads its starting values into m_recognize or m_translate,
// discarding edits from an earlier panel that used the same member. Just kind and key are stored
// here; updatePanelTexts() reads them back and fills in the rest.
void SubtitlePopover::openPanel()
{
    // Cleared first, so a key that matches no panel, such as that of a row which no longer exists,
    // ends with the empty map that means no panel.
    m_panel.clear();
    if (m_expanded) {
        const TranslationDefaults defaults = translationDefaults();
        const bool fullContext = m_settings && m_settings->translationUsesFullContext();
        QString kind;
        if (*m_expanded == recognizeOriginalKey()) {
            kind = recognizeFirst;
            m_recognize = recognizeFirstDefaults(recognizeSettings(m_settings));
        } else if (*m_expanded == newTranslationKey()) {
            kind = newTranslation;
            m_translate = newTranslationDefaults(m_missing, defaults, fullContext);
        } else if (const std::optional<Row> found = row(*m_expanded)) {
            // Work takes precedence over the track: a row whose work has failed gets the failure
            // card, and one with work in another phase gets no panel, even if it also has a track
            // to redo.
            if (found->work) {
                if (found->work->phase == SubtitleWork::Phase::Failed)
                    kind = failure;
            } else if (found->track && found->isOriginal) {
                kind = recognizeAgain;
                m_recognize = recognizeAgainDefaults(*found->track, recognizeSettings(m_settings));
                // Each opening offers retranslation switched on again, whatever was chosen last
                // time.
                m_retranslate = true;
            } else if (found->track) {
                kind = translateAgain;
                m_translate = translateAgainDefaults(*found->track, defaults, fullContext);
            }
        }
        if (!kind.isEmpty())
            m_panel = {{"kind", kind}, {"key", *m_expanded}};
    }
    // Announces the change once on either path, since updatePanelTexts() emits panelChanged()
    // itself.
    if (m_panel.isEmpty())
        emit panelChanged();
    else
        updatePanelTexts();
}

// Rebuilds the whole map from kind, key and the stored choices, because notes, menus and
// visibility depend on what is chosen. The row and film are looked up afresh; if they are gone,
// the fields that need them are left out. The map is built locally and assigned at the end, so
// views don't see it half filled.
void SubtitlePopover::updatePanelTexts()
{
    const QString kind = m_panel.value("kind").toString();
    const QString key = m_panel.value("key").toString();
    QVariantMap panel{{"kind", kind}, {"key", key}, {"cancelTitle", playerText("取消")}};
    const MediaItem::Ptr film = item();
    const std::optional<Row> found = row(key);
    if (kind == recognizeFirst || kind == recognizeAgain) {
        QVariantList languages;
        for (const SpeechModel::Language &language : SpeechModel::languages())
            languages << QVariantMap{{"value", language.code}, {"label", language.label}};
        QVariantList models;
        // Without a model store the menu is built as if no speech model were installed.
        const QSet<QString> installed = m_models ? m_models->installedModelIDs() : QSet<QString>{};
        for (const SpeechModelOption &option : speechModelMenu(installed))
            models << QVariantMap{{"value", option.id}, {"label", option.label}, {"section", option.section}};
        panel.insert({{"spokenLanguageLabel", playerText("视频里说的是")},
                      {"modelLabel", playerText("语音模型")},
                      {"lineBreaksLabel", playerText("智能断句")},
                      {"lineBreaksInfoLabel", playerText("关于智能断句")},
                      {"spokenLanguages", languages},
                      {"speechModels", models},
                      {"spokenLanguage", m_recognize.spokenLanguage},
                      {"model", m_recognize.model},
                      {"smartLineBreaks", m_recognize.smartLineBreaks},
                      {"showsLineBreaks", modelOffersLineBreaks(m_recognize.model)}});
        if (kind == recognizeFirst) {
            panel.insert({{"title", playerText("识别原文")},
                          {"note", playerText("识别好的句子会陆续出现在字幕里。")},
                          {"confirmTitle", playerText("识别")}});
        } else if (found && found->track && film) {
            // The retranslate switch is shown only when the film has tracks it would apply to; the
            // note also depends on the switch, so it changes as the user toggles it.
            const QList<SubtitleTrack> translations = retranslatableTracks(*film);
            panel.insert({{"title", recognizeAgainTitle(*found->track)},
                          {"note", recognizeAgainNote(!translations.isEmpty(), m_retranslate)},
                          {"confirmTitle", playerText("重新识别")},
                          {"showsRetranslate", !translations.isEmpty()},
                          {"retranslateLabel", translations.isEmpty() ? QString() : retranslateLabel(translations)},
                          {"retranslate", m_retranslate}});
        }
        // Has to follow the inserts above: inserting an existing key replaces its value, so this
        // note overrides the panel's usual one. "canConfirm" is in the map only when it is false.
        if (!recognitionCanRun()) {
            // Said before the click: no job starts that could only wait.
            panel.insert({{"note", WhisperError::engineMissingText()}, {"canConfirm", false}});
        }
    } else if (kind == translateAgain || kind == newTranslation) {
        const TranslationDefaults defaults = translationDefaults();
        const QList<LLMProviderID> enabled = m_settings ? m_settings->providers()->enabledProvidersInOrder() : QList<LLMProviderID>{};
        panel.insert({{"modelLabel", playerText("模型")},
                      {"fullContextLabel", playerText("智能翻译")},
                      {"fullContextInfoLabel", playerText("关于智能翻译")},
                      {"choice", choiceValue(m_translate.choice)},
                      {"hasChoice", m_translate.choice.has_value()},
                      {"fullContext", m_translate.fullContext}});
        if (kind == translateAgain && found && found->track && film) {
            // Repacks the choice as the pair translateAgainNote() takes; an unset choice stays
            // unset rather than becoming an empty provider and model.
            const std::optional<std::pair<LLMProviderID, QString>> choice = m_translate.choice
                ? std::optional(std::pair{m_translate.choice->provider, m_translate.choice->model})
                : std::nullopt;
            panel.insert({{"title", translateAgainTitle(*found->track)},
                          {"note", translateAgainNote(*found->track, choice, versionsOf(*film, *found->track), defaults)},
                          {"confirmTitle", playerText("重新翻译")},
                          {"modelOptions", options(providerModelMenu(
                                               translateAgainModelGroups(*found->track, enabled, m_translate.choice, defaults)))}});
        } else if (kind == newTranslation) {
            QVariantList languages;
            // as_const keeps the range loop from detaching, and so copying, Qt's implicitly shared
            // list.
            for (const SubtitleLanguage &language : std::as_const(m_missing))
                languages << QVariantMap{{"value", language.code}, {"label", language.name}};
            panel.insert({{"title", playerText("翻译成新的语言")},
                          {"note", playerText("翻译完成前，文稿照常显示现在的字幕。")},
                          {"confirmTitle", playerText("开始翻译")},
                          {"languageLabel", playerText("语言")},
                          {"languages", languages},
                          {"language", m_translate.language},
                          {"modelOptions", options(providerModelMenu(newTranslationModelGroups(enabled, defaults)))}});
        }
    } else if (kind == failure && found && found->work) {
        // The reached part is joined on only when there is one, so a status "A" reads "A" alone or
        // "A · B". Title and detail pass through maskSecrets() before they enter the map the views
        // read.
        QString title = found->work->status;
        if (!found->work->reached.isEmpty())
            title += QStringLiteral(" · ") + found->work->reached;
        panel.insert({{"title", maskSecrets(title)},
                      {"detail", maskSecrets(found->work->detail)},
                      {"isOriginal", found->isOriginal}});
    }
    m_panel = panel;
    emit panelChanged();
}

// Stores one edited field and rebuilds the panel. "model" is the speech model's id, while "choice"
// is the packed provider and model of a translation. Names are not checked against the open
// panel's kind; unknown names, and calls with no panel open, change nothing and emit nothing.
void SubtitlePopover::setPanelValue(const QString &name, const QVariant &value)
{
    if (m_panel.isEmpty())
        return;
    if (name == QLatin1String("spokenLanguage"))
        m_recognize.spokenLanguage = value.toString();
    else if (name == QLatin1String("model"))
        m_recognize.model = value.toString();
    else if (name == QLatin1String("smartLineBreaks"))
        m_recognize.smartLineBreaks = value.toBool();
    else if (name == QLatin1String("retranslate"))
        m_retranslate = value.toBool();
    else if (name == QLatin1String("choice"))
        m_translate.choice = parseChoice(value.toString());
    else if (name == QLatin1String("fullContext"))
        m_translate.fullContext = value.toBool();
    else if (name == QLatin1String("language"))
        m_translate.language = value.toString();
    else
        return;
    updatePanelTexts();
}

// Turns the open panel's choices into pipeline steps. The translation and repeat-recognition
// branches copy the choices before collapse(), so the steps are built from what was confirmed,
// whatever closing the panel does to the members. Without a film nothing happens.
void SubtitlePopover::confirmPanel()
{
    const QString kind = m_panel.value("kind").toString();
    const QString key = m_panel.value("key").toString();
    const MediaItem::Ptr film = item();
    if (!film)
        return;
    const std::optional<Row> found = row(key);
    // Checked again here, because this method can be called from QML regardless of "canConfirm",
    // and the engine's availability may have changed since the map was built.
    if ((kind == recognizeFirst || kind == recognizeAgain) && !recognitionCanRun())
        return;
    if (kind == recognizeFirst) {
        startRecognition(m_recognize);
    } else if (kind == recognizeAgain && found && found->track) {
        // m_retranslate starts true even for a film without translations, where no switch is
        // shown; true && false then gives false, and no retranslation is requested.
        const bool retranslate = m_retranslate && !retranslatableTracks(*film).isEmpty();
        const RecognizeChoices choices = m_recognize;
        collapse();
        submit(redoRecognitionSteps(*film, choices, retranslate, translationDefaults()));
    } else if (kind == translateAgain && found && found->track) {
        // Returns before collapse(), so the panel stays open for the user to pick a model.
        if (!m_translate.choice)
            return;
        const TranslateChoices choices = m_translate;
        collapse();
        submit(translateAgainSteps(*found->track, choices.choice->provider, choices.choice->model, choices.fullContext,
                                   film->subtitleTracks(), translationDefaults()));
    } else if (kind == newTranslation) {
        if (!m_translate.choice || m_translate.language.isEmpty())
            return;
        const TranslateChoices choices = m_translate;
        collapse();
        // A new translation's provider is stored in the settings; translating an existing track
        // again leaves that setting alone.
        if (m_settings)
            m_settings->providers()->storeTranslationProvider(choices.choice->provider);
        TranslateOptions translateOptions;
        translateOptions.fullContext = choices.fullContext;
        translateOptions.model = choices.choice->model;
        submit(translationSteps(*film, choices.language, choices.choice->provider, translateOptions));
    }
}

// Without a model store nothing can rule the engine out, so the answer is true and the panel can
// be confirmed.
bool SubtitlePopover::recognitionCanRun() const
{
    return !m_models || m_models->engineAvailable(SpeechModel::modelOrDefault(m_recognize.model));
}

void SubtitlePopover::startRecognition(const RecognizeChoices &choices)
{
    // confirmPanel() passes m_recognize itself by reference, so the copy must be taken before
    // collapse() can lead to that member being changed.
    const RecognizeChoices chosen = choices;
    collapse();
    // Set before submit(), so the flag is already in place when the job's first updates arrive.
    m_showsNewOriginal = true;
    submit(recognitionSteps(chosen.spokenLanguage, chosen.model, chosen.smartLineBreaks));
}

} // namespace pelko
