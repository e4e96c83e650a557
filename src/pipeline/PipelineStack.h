#pragma once

#include <QObject>

#include <memory>

namespace pelko {

class AppPipelineServices;
class AppSettings;
class BrowserCookies;
class LibraryService;
class PipelineCoordinator;
class PipelineSteps;
class ProviderRequestLimiter;
class SpeechModelStore;
class ToolManager;
class UsageEvents;

// The one place that assembles the pipeline over the program's real services: the services'
// pipeline view, the coordinator and the step bodies it runs. The program, pelkoctl and the
// tests of the real pipeline all build it here. Main thread only.
class PipelineStack {
public:
    struct Parts {
        LibraryService &library;
        AppSettings &settings;
        ToolManager &tools;
        SpeechModelStore &models;
        UsageEvents &usage;
        // The built-in browser's cookies for yt-dlp; without them downloads go without sign-in.
        BrowserCookies *cookies = nullptr;
        // The per-provider request limits of translation, owned by the caller.
        ProviderRequestLimiter *requestLimiter = nullptr;
    };

    // The coordinator is a child of `parent`, so that it lives as long as its owner's other
    // objects; the stack still deletes it first, before the services it uses.
    explicit PipelineStack(const Parts &parts, QObject *parent = nullptr);
    ~PipelineStack();
    PipelineStack(const PipelineStack &) = delete;
    PipelineStack &operator=(const PipelineStack &) = delete;

    PipelineCoordinator &coordinator() const { return *m_coordinator; }
    // The browser's cookies when they join after the stack was built (a deferred start).
    void setBrowserCookies(BrowserCookies *cookies);
    AppPipelineServices &services() const { return *m_services; }

private:
    std::unique_ptr<AppPipelineServices> m_services;
    PipelineCoordinator *m_coordinator = nullptr;
    PipelineSteps *m_steps = nullptr; // owned by the coordinator
};

} // namespace pelko
