#pragma once

#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineStack.h"
#include "library/LibraryService.h"
#include "platform/KeychainStore.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "speech/SpeechModelStore.h"
#include "translation/ProviderRequestLimiter.h"

#include <QString>

namespace pelko {

class UsageEvents;

// The whole pipeline without the program around it, as pelkoctl and the tests run it: the
// settings in a file of the caller's (never the user's own), an in-memory keychain, no custom
// tool paths, the tools and speech models of the user's data folders, and the pipeline stack
// over them. Main thread only.
struct HeadlessPipeline {
    HeadlessPipeline(const QString &settingsFile, UsageEvents &usage);

    // Opens the library folder and waits until it is read, the installed models are known and
    // every tool's status is checked.
    void openLibrary(const QString &folder);

    UserDefaults defaults;
    InMemoryKeychain keychain;
    AppSettings settings;
    LibraryService library;
    ToolManager tools;
    SpeechModelStore models;
    ProviderRequestLimiter requestLimiter;
    PipelineStack stack;
    PipelineCoordinator &coordinator;
};

} // namespace pelko
