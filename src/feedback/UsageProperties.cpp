/*
 * Holds the fixed list of event names and gathers the launch properties from the settings, the
 * library and the speech model store. launchProperties() only reads its sources and returns a map
 * of the kind UsageAnalytics::reportLaunch() takes.
 */
#include "feedback/UsageProperties.h"

#include "library/LibraryService.h"
#include "settings/AppSettings.h"
#include "settings/TranslationProviderSettings.h"
#include "speech/SpeechModel.h"
#include "speech/SpeechModelStore.h"

#include <QLocale>


namespace pelko::UsageProperties {

const QStringList &eventNames()
{
    static const QStringList names{
        "app_launched", "onboarding_completed", "translation_service_ready", "setup_needed", "setup_resolved",
        "download_started", "videos_imported", "film_opened", "online_stream_failed", "video_download_started",
        "studio_opened", "clip_created", "clip_suggestions_requested", "clip_suggestions_found",
        "clip_suggestions_failed", "export_started", "watermark_closed", "pipeline_step_completed",
        "pipeline_step_failed", "pipeline_step_cancelled", "analytics_disabled", "feedback_opened", "feedback_sent",
    };
    return names;
}

bool isKnownEvent(const QString &name) { return eventNames().contains(name); }

QVariantMap launchProperties(const AppSettings &settings, const LibraryService &library, const SpeechModelStore &models)
{
    const TranslationProviderSettings &providers = *settings.providers();
    QStringList ready;
    // Keeps the order of enabledProvidersInOrder() and leaves out those not ready: with A and B
    // enabled and only B ready, the list is just B.
    for (LLMProviderID provider : providers.enabledProvidersInOrder()) {
        if (providers.isProviderReady(provider))
            ready << rawValue(provider);
    }
    const std::optional<LLMProviderID> active = providers.activeTranslationProvider();
    // The active provider must be chosen, enabled and ready; another provider being ready does not
    // count, so this can be false while the list above has entries.
    const bool configured = active && providers.enabledProviders().count(*active) && providers.isProviderReady(*active);
    const QString whisper = settings.whisperModelID();
    const QStringList languages = QLocale().uiLanguages();
    const CookieBrowser browser = settings.cookieBrowser();
    // The installed check runs the id through modelOrDefault() first, while "whisper_model"
    // reports the setting unchanged, so the two can speak of different models.
    return {
        {"interface_language", languages.isEmpty() ? QString() : languages.first()},
        {"translation_configured", bool(configured)},
        {"translation_providers", ready},
        {"whisper_model", whisper},
        {"whisper_model_installed", models.installedModelIDs().contains(SpeechModel::modelOrDefault(whisper).id)},
        {"target_language", settings.targetLanguageCode()},
        {"cookie_browser", browser == CookieBrowser::None ? QString() : rawValue(browser)},
        {"library_open", library.isOpen()},
        {"onboarding_completed", settings.hasCompletedOnboarding()},
    };
}

} // namespace pelko::UsageProperties
