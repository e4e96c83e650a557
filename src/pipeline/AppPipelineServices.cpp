/*
 * Answers the pipeline's questions by forwarding them to the library, settings, tool manager,
 * speech model store and usage events. It keeps no copies: settings are read at each call, so a
 * change counts from the next question on. Logic of its own is limited to unknown speech model
 * identifiers, the fallback for a provider's model, the readiness of translation and the gate
 * before usage events.
 */
#include "pipeline/AppPipelineServices.h"

#include "library/LibraryService.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "online/CookieBrowserAccess.h"
#include "platform/UsageEvents.h"
#include "speech/SpeechModel.h"
#include "speech/SpeechModelStore.h"
#include "translation/LLMProviderPreset.h"

namespace pelko {

AppPipelineServices::AppPipelineServices(LibraryService &library, AppSettings &settings, ToolManager &tools,
                                         SpeechModelStore &models, UsageEvents &usage)
    : m_library(library), m_settings(settings), m_tools(tools), m_models(models), m_usage(usage)
{
}

std::shared_ptr<MediaItem> AppPipelineServices::item(const QUuid &id) const { return m_library.item(id); }

void AppPipelineServices::setLibraryWillClose(std::function<void()> hook) { m_library.setWillClose(std::move(hook)); }

ToolStatus AppPipelineServices::toolStatus(ExternalTool tool) const { return m_tools.status(tool); }

Task<> AppPipelineServices::refreshToolStatus(ExternalTool tool) { co_await m_tools.refreshStatus(tool); }

Task<bool> AppPipelineServices::waitForTool(ExternalTool tool, bool needsSubtitleBurnIn)
{
    co_return co_await m_tools.waitForTool(tool, needsSubtitleBurnIn);
}

// Looks in the table of known models, installed or not; an unknown identifier gives nothing.
std::optional<QString> AppPipelineServices::speechModelName(const QString &id) const
{
    if (const auto model = SpeechModel::model(id))
        return model->name;
    return std::nullopt;
}

bool AppPipelineServices::isSpeechModelInstalled(const QString &id) const { return m_models.installedModelIDs().contains(id); }

bool AppPipelineServices::canRunSpeechModel(const QString &id) const
{
    const auto model = SpeechModel::model(id);
    // An unknown identifier counts as runnable: this answers false only when a known model lacks
    // its engine. ensureSpeechModelInstalled is the one that turns an unknown identifier down.
    return !model || m_models.engineAvailable(*model);
}

Task<bool> AppPipelineServices::ensureSpeechModelInstalled(const QString &id)
{
    const auto model = SpeechModel::model(id);
    // An unknown identifier answers false without asking the store.
    if (!model)
        co_return false;
    co_return co_await m_models.ensureInstalled(*model);
}

CookieBrowser AppPipelineServices::cookieBrowser() const { return m_settings.cookieBrowser(); }

bool AppPipelineServices::cookieBrowserNeedsFullDiskAccess() const
{
    return CookieBrowserAccess::needsFullDiskAccess(m_settings.cookieBrowser());
}

QString AppPipelineServices::whisperModelID() const { return m_settings.whisperModelID(); }
bool AppPipelineServices::smartLineBreaks() const { return m_settings.smartLineBreaks(); }
bool AppPipelineServices::translationUsesFullContext() const { return m_settings.translationUsesFullContext(); }
DownloadQuality AppPipelineServices::downloadQuality() const { return m_settings.downloadQuality(); }
QString AppPipelineServices::modelForProvider(LLMProviderID provider) const { return m_settings.providers()->modelForProvider(provider); }

std::optional<LLMProviderID> AppPipelineServices::activeTranslationProvider() const
{
    return m_settings.providers()->activeTranslationProvider();
}

LLMProviderID AppPipelineServices::translationProvider() const { return m_settings.providers()->translationProvider(); }

// The model set in the provider's options wins, else the first one of its preset. With no option
// and preset models "a" and "b" the answer is "a"; a preset without models gives an empty string,
// which callers must expect.
QString AppPipelineServices::configuredModelForProvider(LLMProviderID provider) const
{
    const auto options = m_settings.providers()->providerOptions().find(provider);
    if (options != m_settings.providers()->providerOptions().end() && options->second.model)
        return *options->second.model;
    const QStringList &models = LLMProviderPreset::byID(provider).models;
    return models.isEmpty() ? QString() : models.first();
}

// Three things must hold: a provider is active, it is among the enabled ones, and its endpoint is
// ready. The test for a missing provider has to come first, because the later steps dereference
// it.
bool AppPipelineServices::isTranslationServiceReady() const
{
    const auto provider = m_settings.providers()->activeTranslationProvider();
    if (!provider || !m_settings.providers()->enabledProviders().contains(*provider))
        return false;
    return m_settings.providers()->endpointForProvider(*provider).isReady();
}

void AppPipelineServices::capture(const QString &event, const QVariantMap &properties)
{
    // Events that arrive before usage reporting has started are dropped, not queued.
    if (m_usage.isStarted())
        m_usage.capture(event, properties);
}

} // namespace pelko
