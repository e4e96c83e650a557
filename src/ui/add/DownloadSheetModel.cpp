#include "DownloadSheetModel.h"

#include "DownloadSheetState.h"
#include "DownloadSubmission.h"
#include "WindowRouter.h"
#include "WorkflowMenus.h"
#include "common/TextFormat.h"
#include "model/SubtitleLanguage.h"
#include "pipeline/PipelineCoordinator.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "shell/AppNavigation.h"
#include "speech/SpeechModelStore.h"
#include "translation/LLMProviderPreset.h"

#include <QCoreApplication>

namespace pelko {

namespace {

using namespace DownloadWorkflow;

QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }

// The rail draws a glyph where the symbol would stand.
QString glyphOf(Step step)
{
    switch (step) {
    case Step::ImportVideo: return QStringLiteral("入");
    case Step::Download: return QStringLiteral("↓");
    case Step::PlatformSubtitles: return QStringLiteral("字");
    case Step::Recognition: return QStringLiteral("听");
    case Step::Translation: return QStringLiteral("译");
    }
    return {};
}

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
    return {{QStringLiteral("message"), tr("%1 用于解析和下载视频。").arg(names.join(QStringLiteral("、")))},
            {QStringLiteral("action"), tr("安装")}};
}

} // namespace

DownloadSheetModel::DownloadSheetModel(QObject *parent) : QObject(parent) {}

QObject *DownloadSheetModel::settingsObject() const { return m_settings; }
QObject *DownloadSheetModel::navigationObject() const { return m_navigation; }
QObject *DownloadSheetModel::toolsObject() const { return m_tools; }
QObject *DownloadSheetModel::modelsObject() const { return m_models; }
QObject *DownloadSheetModel::pipelineObject() const { return m_pipeline; }

#define PELKO_SERVICE_SETTER(name, member)                                                                             \
    void DownloadSheetModel::name(QObject *object)                                                                     \
    {                                                                                                                  \
        if (member == object)                                                                                          \
            return;                                                                                                    \
        member = object;                                                                                               \
        connectServices();                                                                                             \
        emit servicesChanged();                                                                                        \
    }
PELKO_SERVICE_SETTER(setSettingsObject, m_settings)
PELKO_SERVICE_SETTER(setNavigationObject, m_navigation)
PELKO_SERVICE_SETTER(setToolsObject, m_tools)
PELKO_SERVICE_SETTER(setModelsObject, m_models)
PELKO_SERVICE_SETTER(setPipelineObject, m_pipeline)
#undef PELKO_SERVICE_SETTER

std::optional<Context> DownloadSheetModel::context() const
{
    auto *settings = qobject_cast<AppSettings *>(m_settings);
    auto *tools = qobject_cast<ToolManager *>(m_tools);
    auto *models = qobject_cast<SpeechModelStore *>(m_models);
    if (!settings || !tools || !models)
        return std::nullopt;
    return Context{*settings, *tools, *models};
}

void DownloadSheetModel::connectServices()
{
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    const auto watch = [this](QObject *sender, auto signal) {
        if (auto *typed = qobject_cast<typename QtPrivate::FunctionPointer<decltype(signal)>::Object *>(sender))
            m_connections << connect(typed, signal, this, &DownloadSheetModel::refresh);
    };
    watch(m_navigation, &AppNavigation::pendingDownloadChanged);
    for (auto signal : {&AppSettings::downloadPlaybackChanged, &AppSettings::downloadQualityChanged,
                        &AppSettings::downloadSubtitlePlanChanged, &AppSettings::downloadPlatformSubtitlesChanged,
                        &AppSettings::whisperModelIDChanged, &AppSettings::whisperLanguageChanged,
                        &AppSettings::smartLineBreaksChanged, &AppSettings::targetLanguageCodeChanged,
                        &AppSettings::translationProviderChanged, &AppSettings::enabledProvidersChanged,
                        &AppSettings::providerOptionsChanged, &AppSettings::providerKeysChanged,
                        &AppSettings::providerHeadersChanged, &AppSettings::translationUsesFullContextChanged})
        watch(m_settings, signal);
    if (auto *tools = qobject_cast<ToolManager *>(m_tools))
        m_connections << connect(tools, &ToolManager::statusChanged, this, &DownloadSheetModel::refresh);
    for (auto signal : {&SpeechModelStore::installedModelIDsChanged, &SpeechModelStore::downloadsChanged,
                        &SpeechModelStore::partialBytesChanged})
        watch(m_models, signal);
    refresh();
}

void DownloadSheetModel::refresh()
{
    QVariantMap view = computeView();
    if (view == m_view)
        return;
    m_view = std::move(view);
    emit viewChanged();
}

QVariantMap DownloadSheetModel::computeView() const
{
    auto *navigation = qobject_cast<AppNavigation *>(m_navigation);
    const auto context = this->context();
    if (!navigation || !context || !m_pipeline || navigation->pendingDownload().isEmpty())
        return {{QStringLiteral("visible"), false}};
    const QStringList links = navigation->pendingDownload();
    const AppSettings &settings = context->settings;
    const int capable = DownloadSheetState::onlineCapableCount(links);
    const bool online = DownloadSheetState::isOnlineMode(settings.downloadPlayback(), capable);

    QVariantList qualities;
    for (const auto &tile : DownloadSheetState::qualityTiles()) {
        qualities << QVariantMap{{QStringLiteral("title"), tile.title},
                                 {QStringLiteral("caption"), tile.caption},
                                 {QStringLiteral("selected"), tile.quality == settings.downloadQuality()}};
    }
    return {
        {QStringLiteral("visible"), true},
        {QStringLiteral("title"), DownloadSheetState::title(int(links.size()))},
        {QStringLiteral("summary"), DownloadSheetState::summary(links)},
        {QStringLiteral("confirmTitle"), tr("下载")},
        {QStringLiteral("cancelTitle"), QCoreApplication::translate("Library", "取消")},
        {QStringLiteral("saveTitle"), tr("保存视频")},
        {QStringLiteral("saveCaption"), tr("离线也能看")},
        {QStringLiteral("onlineTitle"), tr("在线播放")},
        {QStringLiteral("onlineCaption"), DownloadSheetState::onlineCaption(capable)},
        {QStringLiteral("onlineEnabled"), capable >= 1},
        {QStringLiteral("onlineMode"), online},
        {QStringLiteral("onlineNote"), online ? DownloadSheetState::onlineNote(int(links.size()), capable) : QString()},
        {QStringLiteral("qualities"), qualities},
        {QStringLiteral("rows"), rows(*context, online)},
    };
}

QVariantList DownloadSheetModel::rows(const Context &context, bool playsOnline) const
{
    const QList<Step> all = DownloadWorkflow::steps(Source::Download);
    QVariantList result;
    for (int i = 0; i < all.size(); ++i) {
        const Step step = all[i];
        const StepState state = stepState(step, Source::Download, context);
        const bool isLast = i == all.size() - 1;
        const bool active = state == StepState::Always || state == StepState::On;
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
            {QStringLiteral("showsChoices"), step == Step::Download},
            {QStringLiteral("toolsNotice"), step == Step::Download ? toolsNotice(context) : QVariantMap()},
            {QStringLiteral("recognition"), step == Step::Recognition ? recognitionBox(context) : QVariantMap()},
            {QStringLiteral("translation"), step == Step::Translation ? translationBox(context) : QVariantMap()},
        };
        const bool hasBox = row[QStringLiteral("showsChoices")].toBool()
                            || !row[QStringLiteral("recognition")].toMap().isEmpty()
                            || !row[QStringLiteral("translation")].toMap().isEmpty();
        row.insert(QStringLiteral("hasBox"), hasBox);
        result << row;
    }
    return result;
}

QVariantMap DownloadSheetModel::recognitionBox(const Context &context) const
{
    const StepState state = stepState(Step::Recognition, Source::Download, context);
    if (state != StepState::On && !stepNeedsFix(Step::Recognition, context))
        return {};
    const AppSettings &settings = context.settings;
    const SpeechModel model = chosenModel(settings);
    const bool installed = context.models.installedModelIDs().contains(model.id);

    QVariantList languages;
    QString languageName = settings.whisperLanguage();
    for (const auto &language : SpeechModel::languages()) {
        languages << QVariantMap{{QStringLiteral("name"), language.label},
                                 {QStringLiteral("checked"), language.code == settings.whisperLanguage()}};
        if (language.code == settings.whisperLanguage())
            languageName = language.label;
    }
    QVariantList models;
    int value = 0;
    for (const WorkflowMenus::Section &section : WorkflowMenus::speechModelSections(context.models, model.id)) {
        models << QVariantMap{{QStringLiteral("name"), section.heading}, {QStringLiteral("header"), true}};
        for (const WorkflowMenus::Choice &choice : section.choices)
            models << QVariantMap{{QStringLiteral("name"), choice.name}, {QStringLiteral("detail"), choice.detail},
                                  {QStringLiteral("checked"), choice.checked}, {QStringLiteral("value"), value++}};
    }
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
    if (!installed) {
        const auto &downloads = context.models.downloads();
        if (downloads.contains(model.id)) {
            const auto progress = downloads.value(model.id);
            box.insert(QStringLiteral("downloadMessage"), tr("正在下载模型，好了就能开启"));
            box.insert(QStringLiteral("downloadBytes"),
                       formatByteCount(progress.received) + QStringLiteral(" / ") + formatByteCount(progress.expected));
            box.insert(QStringLiteral("downloadFraction"),
                       progress.expected < 1 ? 0.0 : double(progress.received) / double(progress.expected));
            box.insert(QStringLiteral("pauseTitle"), tr("暂停"));
        } else {
            const auto &partial = context.models.partialBytes();
            box.insert(QStringLiteral("noticeMessage"), tr("模型还没下载，只需下载一次。"));
            box.insert(QStringLiteral("noticeAction"),
                       partial.contains(model.id) ? tr("继续下载（已下载 %1）").arg(formatByteCount(partial.value(model.id)))
                                                  : tr("下载 %1").arg(formatByteCount(model.sizeBytes)));
        }
    } else if (model.engine == SpeechModel::Engine::Whisper) {
        box.insert(QStringLiteral("optionTitle"), tr("智能断句"));
        box.insert(QStringLiteral("optionDetail"), tr("把长句切成短行，在说话停顿处断开"));
        box.insert(QStringLiteral("optionOn"), settings.smartLineBreaks());
        box.insert(QStringLiteral("optionExplainer"), QStringLiteral("smart-line-breaks"));
        box.insert(QStringLiteral("explainerTitle"), tr("看效果"));
        box.insert(QStringLiteral("explainerTooltip"), tr("看看开启前后的区别"));
    }
    return box;
}

QVariantMap DownloadSheetModel::translationBox(const Context &context) const
{
    const auto found = blocker(Step::Translation, context);
    if (found && found->kind == Blocker::Kind::TranslationNotConfigured) {
        return {{QStringLiteral("noticeMessage"), tr("启用一个 AI 服务并填好 API Key 后就能翻译。")},
                {QStringLiteral("noticeAction"), tr("去设置")}};
    }
    if (stepState(Step::Translation, Source::Download, context) != StepState::On)
        return {};
    const AppSettings &settings = context.settings;
    QVariantList languages;
    for (const SubtitleLanguage &language : SubtitleLanguage::all()) {
        languages << QVariantMap{{QStringLiteral("name"), language.name},
                                 {QStringLiteral("checked"), language.code == settings.targetLanguageCode()}};
    }
    const LLMProviderID provider = settings.activeTranslationProvider().value_or(settings.translationProvider());
    QVariantList providers;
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
        {QStringLiteral("providerModel"), settings.modelForProvider(provider)},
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

void DownloadSheetModel::choosePlayback(bool online)
{
    if (auto context = this->context())
        context->settings.setDownloadPlayback(online ? DownloadPlayback::Online : DownloadPlayback::Save);
}

void DownloadSheetModel::chooseQuality(int index)
{
    const auto tiles = DownloadSheetState::qualityTiles();
    if (auto context = this->context(); context && index >= 0 && index < tiles.size())
        context->settings.setDownloadQuality(tiles[index].quality);
}

void DownloadSheetModel::setStepOn(const QString &step, bool on)
{
    const auto parsed = stepFromRawValue(step);
    if (auto context = this->context(); context && parsed)
        setStepEnabled(*parsed, on, *context);
}

void DownloadSheetModel::installTools()
{
    const auto context = this->context();
    if (!context)
        return;
    const auto found = blocker(Step::Download, *context);
    if (!found || found->kind != Blocker::Kind::Tools)
        return;
    for (ExternalTool tool : found->tools) {
        if (context->tools.status(tool).isWorking())
            continue;
        context->tools.startOperation(tool, true, context->tools.installLatestOperation(tool));
    }
}

void DownloadSheetModel::downloadModel()
{
    const auto context = this->context();
    if (!context)
        return;
    if (context->settings.downloadSubtitlePlan() == DownloadSubtitlePlan::None)
        context->settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
    context->models.download(chosenModel(context->settings));
}

void DownloadSheetModel::pauseModelDownload()
{
    if (const auto context = this->context())
        context->models.cancelDownload(chosenModel(context->settings));
}

void DownloadSheetModel::chooseSpokenLanguage(int index)
{
    const auto &languages = SpeechModel::languages();
    if (auto context = this->context(); context && index >= 0 && index < languages.size())
        context->settings.setWhisperLanguage(languages[index].code);
}

void DownloadSheetModel::chooseSpeechModel(const QString &id)
{
    if (auto context = this->context(); context && SpeechModel::model(id))
        context->settings.storeWhisperModelID(id);
}

void DownloadSheetModel::chooseSpeechModelAt(int index)
{
    if (const auto id = WorkflowMenus::speechModelAt(index))
        chooseSpeechModel(*id);
}

void DownloadSheetModel::chooseTranslationModel(int index)
{
    if (auto context = this->context())
        WorkflowMenus::chooseTranslationModel(context->settings, index);
}

void DownloadSheetModel::openExplainer(const QString &sceneId)
{
    if (m_router && (sceneId == QLatin1String("smart-line-breaks") || sceneId == QLatin1String("smart-translation")))
        m_router->open(sceneId);
}

WindowRouter *DownloadSheetModel::router() const { return m_router; }

void DownloadSheetModel::setRouter(WindowRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

void DownloadSheetModel::chooseTargetLanguage(int index)
{
    const auto &languages = SubtitleLanguage::all();
    if (auto context = this->context(); context && index >= 0 && index < languages.size())
        context->settings.setTargetLanguageCode(languages[index].code);
}

void DownloadSheetModel::setSmartLineBreaks(bool on)
{
    if (auto context = this->context())
        context->settings.setSmartLineBreaks(on);
}

void DownloadSheetModel::setSmartTranslation(bool on)
{
    if (auto context = this->context())
        context->settings.setTranslationUsesFullContext(on);
}

void DownloadSheetModel::showSettings(const QString &pane)
{
    cancel();
    if (auto *navigation = qobject_cast<AppNavigation *>(m_navigation))
        navigation->showSettings(pane == QLatin1String("speech") ? SettingsPane::Speech : SettingsPane::AiProviders);
}

void DownloadSheetModel::confirm()
{
    auto *navigation = qobject_cast<AppNavigation *>(m_navigation);
    auto *pipeline = qobject_cast<PipelineCoordinator *>(m_pipeline);
    const auto context = this->context();
    if (!navigation || !pipeline || !context || navigation->pendingDownload().isEmpty())
        return;
    DownloadSubmission::submitDownloads(navigation->pendingDownload().join(QLatin1Char('\n')),
                                        navigation->pendingDownloadReferer(), *context, *pipeline);
    // Show the new jobs: a library narrowed to one source widens to the whole library.
    const auto &sidebar = navigation->sidebar();
    if (sidebar && sidebar->scope() && !sidebar->scope()->isAll())
        navigation->setSidebar(SidebarItem::library());
    cancel();
}

void DownloadSheetModel::cancel()
{
    if (auto *navigation = qobject_cast<AppNavigation *>(m_navigation))
        navigation->setPendingDownload({});
}

} // namespace pelko
