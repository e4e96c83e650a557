/*
 * Turns the download workflow's state into a list of row maps, one for each step of the source,
 * and carries the rail's clicks back to the settings, tools and speech models. setServices
 * connects the change signals of those objects to refresh, which rebuilds the rows and emits
 * rowsChanged if they differ. The click handlers write to the services and leave the redraw to
 * those signals. Rows stay empty, and handlers that need the services do nothing, until settings,
 * tools and models are all set.
 */
#include "WorkflowRail.h"

#include "WindowRouter.h"
#include "WorkflowMenus.h"
#include "common/TextFormat.h"
#include "model/SubtitleLanguage.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "shell/AppNavigation.h"
#include "speech/SpeechModelStore.h"
#include "speech/WhisperError.h"
#include "translation/LLMProviderPreset.h"

#include <QCoreApplication>

namespace pelko {

namespace {

using namespace DownloadWorkflow;

// For the free functions here. Inside a member of WorkflowRail the name tr finds the one inherited
// through QObject first, which looks up a different translation context.
QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }

// The rail draws a glyph where the symbol would stand.
QString glyphOf(Step step)
{
    // There is no default case, so compilers that check enum switches can point out a step without
    // a glyph; the empty string after it serves values outside the enum.
    switch (step) {
    case Step::ImportVideo: return QStringLiteral("入");
    case Step::Download: return QStringLiteral("↓");
    case Step::PlatformSubtitles: return QStringLiteral("字");
    case Step::Recognition: return QStringLiteral("听");
    case Step::Translation: return QStringLiteral("译");
    }
    return {};
}

// Gives the text for a row's `state` entry, so renaming one changes what the views receive.
QString stateName(StepState state)
{
    switch (state) {
    case StepState::Always: return QStringLiteral("always");
    case StepState::On: return QStringLiteral("on");
    case StepState::Off: return QStringLiteral("off");
    case StepState::Unavailable: return QStringLiteral("unavailable");
    }
    return {};
}

// An empty map means no notice. The Download step may be blocked for another reason, which is not
// reported here. After a failed install its message replaces the explanation and the action
// becomes a retry; installTools goes by the same blocker in both cases.
QVariantMap toolsNotice(const Context &context)
{
    const auto found = blocker(Step::Download, context);
    if (!found || found->kind != Blocker::Kind::Tools)
        return {};
    QStringList names;
    for (ExternalTool tool : found->tools)
        names << toolDisplayName(tool);
    if (found->toolsFailed) {
        return {{QStringLiteral("message"), found->failureMessage}, {QStringLiteral("action"), tr("重试")}};
    }
    // Two tools named A and B read "A、B 用于解析和下载视频。".
    return {{QStringLiteral("message"), tr("%1 用于解析和下载视频。").arg(names.join(QStringLiteral("、")))},
            {QStringLiteral("action"), tr("安装")}};
}

// Why the last try to download this model came to nothing: its own failure, or a download
// source that was refused before anything started. Shown where the download was asked for.
std::optional<QString> modelDownloadFailure(const SpeechModelStore &models, const SpeechModel &model)
{
    // The model's own failure comes first, as it is sure to belong here.
    if (auto failure = models.downloadFailure(model.id))
        return failure;
    const auto &error = models.lastError();
    // The last error carries no model, so it is compared by text with the recorded failures. If it
    // equals one of them it belongs to another model, since this model's own was handled above,
    // and showing it here would blame the wrong download.
    if (error && !models.downloadFailures().values().contains(*error))
        return error;
    return std::nullopt;
}

QVariantMap recognitionBox(const Context &context, Source source)
{
    const StepState state = stepState(Step::Recognition, source, context);
    // The box also shows for a step that is not on but needs a fix, because the fix, such as a
    // model download, is offered inside it. Otherwise an empty map leaves the row without a box.
    if (state != StepState::On && !stepNeedsFix(Step::Recognition, context))
        return {};
    const AppSettings &settings = context.settings;
    const SpeechModel model = chosenModel(settings);
    const bool installed = context.models.installedModelIDs().contains(model.id);

    QVariantList languages;
    // Starts as the stored code, so a code that is not in the list still shows as itself rather
    // than as a blank.
    QString languageName = settings.whisperLanguage();
    for (const auto &language : SpeechModel::languages()) {
        languages << QVariantMap{{QStringLiteral("name"), language.label},
                                 {QStringLiteral("checked"), language.code == settings.whisperLanguage()}};
        if (language.code == settings.whisperLanguage())
            languageName = language.label;
    }
    QVariantList models;
    // Numbers the choices across the sections and gives headings no number. With three models in
    // the first section and two in the second, the values are 0 to 2 and 3 to 4, so 3 is the
    // second section's first model. chooseSpeechModelAt takes this number, and speechModelAt
    // counts in the same way.
    int value = 0;
    for (const WorkflowMenus::Section &section : WorkflowMenus::speechModelSections(context.models, model.id)) {
        models << QVariantMap{{QStringLiteral("name"), section.heading}, {QStringLiteral("header"), true}};
        for (const WorkflowMenus::Choice &choice : section.choices)
            models << QVariantMap{{QStringLiteral("name"), choice.name}, {QStringLiteral("detail"), choice.detail},
                                  {QStringLiteral("checked"), choice.checked}, {QStringLiteral("value"), value++}};
    }
    // Badge and size take turns: an installed model has the badge and an empty size, any other the
    // size and an empty badge.
    QVariantMap box{
        {QStringLiteral("languageLabel"), tr("语言")},
        {QStringLiteral("languageName"), languageName},
        {QStringLiteral("languages"), languages},
        {QStringLiteral("modelLabel"), tr("模型")},
        {QStringLiteral("modelName"), model.name},
        {QStringLiteral("modelBadge"), installed ? tr("已下载") : QString()},
        {QStringLiteral("modelSize"), installed ? QString() : formatByteCount(model.sizeBytes)},
        {QStringLiteral("models"), models},
        {QStringLiteral("manageModels"), tr("管理语音模型…")},
    };
    // At most one of the branches adds its entries, and their order matters: a missing engine
    // outranks the download state, and the line-break option waits until the model can be used. An
    // installed model of an engine other than Whisper gets no extra entries.
    if (!context.models.engineAvailable(model)) {
        // No download would make it work: say what this build lacks instead of offering one.
        box.insert(QStringLiteral("noticeMessage"), WhisperError::engineMissingText());
        // The size tells what a download would cost, and none is offered here.
        box.remove(QStringLiteral("modelSize"));
    } else if (!installed) {
        const auto &downloads = context.models.downloads();
        // A running download takes the place of the notice, so progress and a download button do
        // not appear together.
        if (downloads.contains(model.id)) {
            const auto progress = downloads.value(model.id);
            box.insert(QStringLiteral("downloadMessage"), tr("正在下载模型，好了就能开启"));
            box.insert(QStringLiteral("downloadBytes"),
                       formatByteCount(progress.received) + QStringLiteral(" / ") + formatByteCount(progress.expected));
            // An expected size below 1 means there is no total to divide by, so the bar stays at
            // 0. Otherwise 50 of 200 bytes gives 0.25.
            box.insert(QStringLiteral("downloadFraction"),
                       progress.expected < 1 ? 0.0 : double(progress.received) / double(progress.expected));
            box.insert(QStringLiteral("pauseTitle"), tr("暂停"));
        } else {
            // Bytes left from an earlier try turn the button into a resume that tells how much is
            // there already. The message shows the last failure if there is one, and the plain
            // hint if not.
            const auto &partial = context.models.partialBytes();
            box.insert(QStringLiteral("noticeMessage"), modelDownloadFailure(context.models, model).value_or(tr("模型还没下载，只需下载一次。")));
            box.insert(QStringLiteral("noticeAction"),
                       partial.contains(model.id) ? tr("继续下载（已下载 %1）").arg(formatByteCount(partial.value(model.id)))
                                                  : tr("下载 %1").arg(formatByteCount(model.sizeBytes)));
        }
    } else if (model.engine == SpeechModel::Engine::Whisper) {
        box.insert(QStringLiteral("optionTitle"), tr("智能断句"));
        box.insert(QStringLiteral("optionDetail"), tr("把长句切成短行，在说话停顿处断开"));
        box.insert(QStringLiteral("optionOn"), settings.smartLineBreaks());
        // This id has to be one that openExplainer lets through; the same holds for the one in
        // translationBox.
        box.insert(QStringLiteral("optionExplainer"), QStringLiteral("smart-line-breaks"));
        box.insert(QStringLiteral("explainerTitle"), tr("看效果"));
        box.insert(QStringLiteral("explainerTooltip"), tr("看看开启前后的区别"));
    }
    return box;
}

QVariantMap translationBox(const Context &context, Source source)
{
    const auto found = blocker(Step::Translation, context);
    // Asked before the step's state, since a step without a configured service may not be on and
    // would otherwise return an empty map, hiding the way to the settings. Other blockers fall
    // through to the state test.
    if (found && found->kind == Blocker::Kind::TranslationNotConfigured) {
        return {{QStringLiteral("noticeMessage"), tr("启用一个 AI 服务并填好 API Key 后就能翻译。")},
                {QStringLiteral("noticeAction"), tr("去设置")}};
    }
    if (stepState(Step::Translation, source, context) != StepState::On)
        return {};
    const AppSettings &settings = context.settings;
    QVariantList languages;
    for (const SubtitleLanguage &language : SubtitleLanguage::all()) {
        languages << QVariantMap{{QStringLiteral("name"), language.name},
                                 {QStringLiteral("checked"), language.code == settings.targetLanguageCode()}};
    }
    // The same fallback as faceProvider in WorkflowMenus. The two have to change together, or the
    // name on the box and the mark in its menu would disagree.
    const LLMProviderID provider = settings.providers()->activeTranslationProvider().value_or(settings.providers()->translationProvider());
    QVariantList providers;
    // Counts choices without headings, as in recognitionBox; WorkflowMenus::chooseTranslationModel
    // takes the number back by stepping through the providers in the same order.
    int value = 0;
    for (const WorkflowMenus::Section &section : WorkflowMenus::translationModelSections(settings)) {
        providers << QVariantMap{{QStringLiteral("name"), section.heading}, {QStringLiteral("header"), true}};
        for (const WorkflowMenus::Choice &choice : section.choices)
            providers << QVariantMap{{QStringLiteral("name"), choice.name}, {QStringLiteral("checked"), choice.checked},
                                     {QStringLiteral("value"), value++}};
    }
    return {
        {QStringLiteral("languageLabel"), tr("翻译成")},
        {QStringLiteral("languageName"), SubtitleLanguage::forCode(settings.targetLanguageCode()).name},
        {QStringLiteral("languages"), languages},
        {QStringLiteral("modelLabel"), tr("模型")},
        {QStringLiteral("providerName"), LLMProviderPreset::byID(provider).name},
        {QStringLiteral("providerModel"), settings.providers()->modelForProvider(provider)},
        {QStringLiteral("providers"), providers},
        {QStringLiteral("manageProviders"), tr("管理 AI 服务…")},
        {QStringLiteral("optionTitle"), tr("智能翻译")},
        {QStringLiteral("optionDetail"), tr("参考全片上下文，人名、术语前后一致")},
        {QStringLiteral("optionOn"), settings.translationUsesFullContext()},
        {QStringLiteral("optionExplainer"), QStringLiteral("smart-translation")},
        {QStringLiteral("explainerTitle"), tr("看效果")},
        {QStringLiteral("explainerTooltip"), tr("看看开启前后的区别")},
    };
}

} // namespace

WorkflowRail::WorkflowRail(Source source, QObject *parent) : QObject(parent), m_source(source) {}

// Can be called again with other objects or with null. Each service is connected just when it is
// there, and the closing refresh brings the rows in line with the new set, emptying them if one of
// the three that context() needs is missing.
void WorkflowRail::setServices(AppSettings *settings, ToolManager *tools, SpeechModelStore *models,
                               AppNavigation *navigation)
{
    // Cut before the new connections are made: the old objects may live on, and a second call with
    // the same ones would otherwise refresh twice for each change.
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_settings = settings;
    m_tools = tools;
    m_models = models;
    m_navigation = navigation;
    if (settings) {
        for (auto signal : {&AppSettings::downloadSubtitlePlanChanged, &AppSettings::downloadPlatformSubtitlesChanged,
                            &AppSettings::whisperModelIDChanged, &AppSettings::whisperLanguageChanged,
                            &AppSettings::smartLineBreaksChanged, &AppSettings::targetLanguageCodeChanged,
                            &AppSettings::translationUsesFullContextChanged})
            m_connections << connect(settings, signal, this, &WorkflowRail::refresh);
        // The provider settings are an object of their own with their own signals, so listening to
        // AppSettings alone would miss a changed key or provider.
        for (auto signal : {&TranslationProviderSettings::translationProviderChanged,
                            &TranslationProviderSettings::enabledProvidersChanged,
                            &TranslationProviderSettings::providerOptionsChanged,
                            &TranslationProviderSettings::providerKeysChanged,
                            &TranslationProviderSettings::providerHeadersChanged})
            m_connections << connect(settings->providers(), signal, this, &WorkflowRail::refresh);
    }
    if (tools)
        m_connections << connect(tools, &ToolManager::statusChanged, this, &WorkflowRail::refresh);
    if (models) {
        // Covers what recognitionBox reads from the store: installed models, progress, partial
        // bytes and the last error.
        for (auto signal : {&SpeechModelStore::installedModelIDsChanged, &SpeechModelStore::downloadsChanged,
                            &SpeechModelStore::partialBytesChanged, &SpeechModelStore::lastErrorChanged})
            m_connections << connect(models, signal, this, &WorkflowRail::refresh);
    }
    refresh();
}

// Affects the rows through the step captions alone.
void WorkflowRail::setPlaysOnline(bool playsOnline)
{
    if (m_playsOnline == playsOnline)
        return;
    m_playsOnline = playsOnline;
    refresh();
}

std::optional<Context> WorkflowRail::context() const
{
    // Navigation and router are not asked for here; the handlers that use them test them on their
    // own.
    if (!m_settings || !m_tools || !m_models)
        return std::nullopt;
    // Context refers to the live objects and does not copy them, so it must not outlive them. The
    // methods here make one for each call and do not store it.
    return Context{*m_settings, *m_tools, *m_models};
}

void WorkflowRail::refresh()
{
    const auto context = this->context();
    QVariantList rows = context ? rowsFor(*context, m_source, m_playsOnline) : QVariantList();
    // Signals can arrive in quick succession, as during a download. Comparing the whole list keeps
    // rowsChanged quiet when nothing visible moved.
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    emit rowsChanged();
}

// Works from its arguments and reads no member, so equal inputs and service states give equal
// rows, which the comparison in refresh relies on.
QVariantList WorkflowRail::rowsFor(const Context &context, Source source, bool playsOnline)
{
    const QList<Step> all = DownloadWorkflow::steps(source);
    QVariantList result;
    for (int i = 0; i < all.size(); ++i) {
        const Step step = all[i];
        const StepState state = stepState(step, source, context);
        const bool isLast = i == all.size() - 1;
        // Off and Unavailable both count as inactive and are dimmed; `switchEnabled` is what tells
        // them apart, as an Off step can still be switched on.
        const bool active = state == StepState::Always || state == StepState::On;
        // The source's own step carries the sheet's first-step content in its box.
        const bool ownStep = state == StepState::Always;
        // The line down to the next step is lit when this step is active and the next one is
        // enabled. `isLast` is tested first because all[i + 1] would be out of range on the last
        // row: with four steps, i = 3 never reads all[4]. The notice and the two boxes are empty
        // maps on the steps they do not belong to, so each row has the same keys.
        QVariantMap row{
            {QStringLiteral("step"), rawValue(step)},
            {QStringLiteral("title"), stepTitle(step)},
            {QStringLiteral("caption"), stepCaption(step, playsOnline, context)},
            {QStringLiteral("glyph"), glyphOf(step)},
            {QStringLiteral("state"), stateName(state)},
            {QStringLiteral("active"), active},
            {QStringLiteral("dim"), !active},
            {QStringLiteral("needsFix"), stepNeedsFix(step, context)},
            {QStringLiteral("isLast"), isLast},
            {QStringLiteral("lineActive"), !isLast && active && isStepEnabled(all[i + 1], context)},
            {QStringLiteral("showsSwitch"), state != StepState::Always},
            {QStringLiteral("switchEnabled"), state != StepState::Unavailable},
            {QStringLiteral("isOn"), isStepEnabled(step, context)},
            {QStringLiteral("ownStep"), ownStep},
            {QStringLiteral("toolsNotice"), step == Step::Download ? toolsNotice(context) : QVariantMap()},
            {QStringLiteral("recognition"), step == Step::Recognition ? recognitionBox(context, source) : QVariantMap()},
            {QStringLiteral("translation"), step == Step::Translation ? translationBox(context, source) : QVariantMap()},
        };
        // An empty map stands for no box, so the helpers decide this by what they return. The
        // tools notice does not count as a box.
        const bool hasBox = ownStep || !row[QStringLiteral("recognition")].toMap().isEmpty()
                            || !row[QStringLiteral("translation")].toMap().isEmpty();
        row.insert(QStringLiteral("hasBox"), hasBox);
        result << row;
    }
    return result;
}

void WorkflowRail::setStepOn(const QString &step, bool on)
{
    const auto parsed = stepFromRawValue(step);
    // An unknown step name or a missing service makes the call do nothing. What switching a step
    // means for the plan is left to setStepEnabled.
    if (auto context = this->context(); context && parsed)
        setStepEnabled(*parsed, on, *context);
}

void WorkflowRail::installTools()
{
    const auto context = this->context();
    if (!context)
        return;
    // Asks the blocker again instead of trusting what the row showed, since the tools may have
    // been installed in the meantime.
    const auto found = blocker(Step::Download, *context);
    if (!found || found->kind != Blocker::Kind::Tools)
        return;
    for (ExternalTool tool : found->tools) {
        // A tool already being worked on is passed over, so a second click does not start it twice
        // while the others still get their turn.
        if (context->tools.status(tool).isWorking())
            continue;
        context->tools.startOperation(tool, true, context->tools.installLatestOperation(tool));
    }
}

void WorkflowRail::downloadModel()
{
    const auto context = this->context();
    if (!context)
        return;
    // Asking for the model means transcription is wanted, so a plan of None becomes Original
    // before the download starts. Translated already includes transcription and is kept.
    if (context->settings.downloadSubtitlePlan() == DownloadSubtitlePlan::None)
        context->settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
    context->models.download(chosenModel(context->settings));
}

void WorkflowRail::pauseModelDownload()
{
    // Goes by the model chosen at this moment, the one whose progress the box shows.
    if (const auto context = this->context())
        context->models.cancelDownload(chosenModel(context->settings));
}

void WorkflowRail::chooseSpokenLanguage(int index)
{
    const auto &languages = SpeechModel::languages();
    // The index is a position in the same list that recognitionBox walks. One outside it is
    // ignored, and the rows follow once the settings announce the change.
    if (auto context = this->context(); context && index >= 0 && index < languages.size())
        context->settings.setWhisperLanguage(languages[index].code);
}

void WorkflowRail::chooseSpeechModel(const QString &id)
{
    // An id that the catalogue does not know is dropped, so it never reaches the settings.
    if (auto context = this->context(); context && SpeechModel::model(id))
        context->settings.storeWhisperModelID(id);
}

void WorkflowRail::chooseSpeechModelAt(int index)
{
    // The index is the `value` of a menu entry. It becomes an id first, so both ways of choosing
    // pass the same check.
    if (const auto id = WorkflowMenus::speechModelAt(index))
        chooseSpeechModel(*id);
}

void WorkflowRail::chooseTranslationModel(int index)
{
    // The result is not needed: an index without an entry changes nothing.
    if (auto context = this->context())
        WorkflowMenus::chooseTranslationModel(context->settings, index);
}

void WorkflowRail::openExplainer(const QString &sceneId)
{
    // Just the two scenes named by the boxes are passed on; any other id, or a click before
    // setRouter, is ignored.
    if (m_router && (sceneId == QLatin1String("smart-line-breaks") || sceneId == QLatin1String("smart-translation")))
        m_router->open(sceneId);
}

void WorkflowRail::setRouter(WindowRouter *router) { m_router = router; }

void WorkflowRail::chooseTargetLanguage(int index)
{
    const auto &languages = SubtitleLanguage::all();
    // Same order as the languages in translationBox, so the menu position can be used as it comes.
    if (auto context = this->context(); context && index >= 0 && index < languages.size())
        context->settings.setTargetLanguageCode(languages[index].code);
}

void WorkflowRail::setSmartLineBreaks(bool on)
{
    if (auto context = this->context())
        context->settings.setSmartLineBreaks(on);
}

void WorkflowRail::setSmartTranslation(bool on)
{
    // Stores the `optionOn` state of the translation box; the signal connected in setServices
    // brings it back into the row.
    if (auto context = this->context())
        context->settings.setTranslationUsesFullContext(on);
}

void WorkflowRail::showSettings(const QString &pane)
{
    // Emitted before the navigation, so directly connected listeners have finished by the time the
    // settings open. It is sent even when there is no navigation.
    emit leaving();
    // Any pane name other than "speech", an empty one included, opens the AI providers.
    if (m_navigation)
        m_navigation->showSettings(pane == QLatin1String("speech") ? SettingsPane::Speech : SettingsPane::AiProviders);
}

} // namespace pelko
