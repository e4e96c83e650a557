/*
 * Builds the services the pipeline needs, joins them in one stack, and makes a library ready by
 * blocking until its asynchronous loading is done.
 */
#include "pipeline/HeadlessPipeline.h"

#include "async/BlockingWait.h"
#include "platform/AppDirectories.h"
#include "process/ToolInstaller.h"

namespace pelko {

// Members are built in the order the header declares them, not the order written here. The stack
// takes the others, and coordinator refers into the stack, so both must stay declared last.
HeadlessPipeline::HeadlessPipeline(const QString &settingsFile, UsageEvents &usage)
    : defaults(settingsFile),
      settings(defaults, keychain),
      tools(CustomToolPaths{[](ExternalTool) { return QString(); }, [](ExternalTool, const QString &) {}},
            std::make_shared<ToolInstaller>(AppDirectories::toolsFolder())),
      models(SpeechModelSettings{[] { return QString(); }, [] { return QString(); }, [](const QString &) {}},
             AppDirectories::modelsFolder()),
      stack({library, settings, tools, models, usage, nullptr, &requestLimiter}),
      coordinator(stack.coordinator())
{
}

void HeadlessPipeline::openLibrary(const QString &folder)
{
    library.open(LibraryService::create(folder));
    blockingWait(library.waitForReload());
    models.refresh();
    // Tools are checked one after another, each check finishing before the next starts.
    for (ExternalTool tool : allCases<ExternalTool>())
        blockingWait(tools.refreshStatus(tool));
}

} // namespace pelko
