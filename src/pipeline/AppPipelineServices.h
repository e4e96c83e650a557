/*
 * Lets the pipeline work against the PipelineServices interface while the real services stay
 * behind it. The object only borrows the five services it is built from and holds nothing else.
 * Its tasks go through those references, so it must live until the tasks it started have ended.
 */
#pragma once

#include "pipeline/PipelineServices.h"

namespace pelko {

// Declarations are enough here because the class holds only references; the full headers are
// needed just in the source file.
class AppSettings;
class LibraryService;
class SpeechModelStore;
class ToolManager;
class UsageEvents;

// The pipeline's view of the program's real services.
class AppPipelineServices final : public PipelineServices {
public:
    AppPipelineServices(LibraryService &library, AppSettings &settings, ToolManager &tools, SpeechModelStore &models,
                        UsageEvents &usage);

    std::shared_ptr<MediaItem> item(const QUuid &id) const override;
    void setLibraryWillClose(std::function<void()> hook) override;
    ToolStatus toolStatus(ExternalTool tool) const override;
    Task<> refreshToolStatus(ExternalTool tool) override;
    Task<bool> waitForTool(ExternalTool tool, bool needsSubtitleBurnIn) override;
    std::optional<QString> speechModelName(const QString &id) const override;
    bool isSpeechModelInstalled(const QString &id) const override;
    Task<bool> ensureSpeechModelInstalled(const QString &id) override;
    bool canRunSpeechModel(const QString &id) const override;
    CookieBrowser cookieBrowser() const override;
    bool cookieBrowserNeedsFullDiskAccess() const override;
    QString whisperModelID() const override;
    bool smartLineBreaks() const override;
    bool translationUsesFullContext() const override;
    DownloadQuality downloadQuality() const override;
    // Leaves the choice to the provider settings, unlike configuredModelForProvider, which looks
    // at the option and the preset itself.
    QString modelForProvider(LLMProviderID provider) const override;
    std::optional<LLMProviderID> activeTranslationProvider() const override;
    LLMProviderID translationProvider() const override;
    QString configuredModelForProvider(LLMProviderID provider) const override;
    bool isTranslationServiceReady() const override;
    void capture(const QString &event, const QVariantMap &properties) override;

    // These accessors are not part of the interface: they serve code that holds this concrete
    // class and needs a service directly.
    LibraryService &library() { return m_library; }
    AppSettings &settings() { return m_settings; }
    ToolManager &tools() { return m_tools; }
    SpeechModelStore &models() { return m_models; }

private:
    // Not owned: each service must outlive this object. Reference members also rule out
    // assignment.
    LibraryService &m_library;
    AppSettings &m_settings;
    ToolManager &m_tools;
    SpeechModelStore &m_models;
    UsageEvents &m_usage;
};

} // namespace pelko
