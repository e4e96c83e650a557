#pragma once

#include "pipeline/RealPipeline.h"

#include "DownloadWorkflow.h"
#include "async/Sleep.h"
#include "support/SpeechModelFixtures.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace pelko::test {

// The real settings, tool manager and speech models, with ways to put each into the state a
// case needs: a tool missing, failed or being installed; the chosen model on disk; a
// translation service ready.
struct WorkflowFixture {
    RealPipeline pipeline;
    // The rail's own tool manager, whose custom paths the cases point at nothing.
    QHash<ExternalTool, QString> customPaths;
    ToolManager tools{CustomToolPaths{[this](ExternalTool tool) { return customPaths.value(tool); },
                                      [this](ExternalTool tool, const QString &path) { customPaths.insert(tool, path); }},
                      std::make_shared<ToolInstaller>(AppDirectories::toolsFolder())};
    DownloadWorkflow::Context context{pipeline.settings, tools, pipeline.models};

    // Starts with no translation service, whatever the first launch enabled.
    WorkflowFixture()
    {
        pipeline.settings.providers()->setEnabledProviders({});
        for (ExternalTool tool : {ExternalTool::YtDlp, ExternalTool::FFmpeg})
            await(tools.refreshStatus(tool));
    }

    void makeMissing(ExternalTool tool)
    {
        customPaths.insert(tool, QStringLiteral("/nonexistent/") + rawValue(tool));
        await(tools.refreshStatus(tool));
    }

    void makeFailed(ExternalTool tool)
    {
        makeMissing(tool);
        tools.startOperation(tool, true, [](ToolProgress, CancelToken) -> Task<> {
            throw std::runtime_error("安装失败：网络不通");
            co_return;
        });
        await(tools.waitForOperation(tool));
    }

    // Leaves the tool working until the fixture ends.
    void makeWorking(ExternalTool tool)
    {
        makeMissing(tool);
        tools.startOperation(tool, true, [](ToolProgress progress, CancelToken token) -> Task<> {
            progress(0.5, QStringLiteral("正在下载…"));
            co_await sleepFor(std::chrono::seconds(60), token);
        });
    }

    void installModel(const QString &id)
    {
        const SpeechModel model = SpeechModel::modelOrDefault(id);
        QDir().mkpath(pipeline.models.modelsFolder());
        QFile file(pipeline.models.filePath(model));
        file.open(QIODevice::WriteOnly);
        file.write(test::SpeechModelFixtures::whisperModelBytes());
        file.close();
        pipeline.models.refresh();
    }

    void makeTranslationReady(bool enabled = true)
    {
        pipeline.settings.providers()->storeTranslationProvider(LLMProviderID::OpenAI);
        pipeline.settings.providers()->setProviderKeys({{LLMProviderID::OpenAI, QStringLiteral("sk-test")}});
        pipeline.settings.providers()->setProviderEnabled(enabled, LLMProviderID::OpenAI);
    }

    ~WorkflowFixture()
    {
        pipeline.coordinator.cancelAll();
        for (ToolManager *manager : {&tools, &pipeline.tools}) {
            for (ExternalTool tool : allCases<ExternalTool>())
                manager->cancelOperation(tool);
            for (ExternalTool tool : allCases<ExternalTool>())
                await(manager->waitForOperation(tool));
        }
    }
};

} // namespace pelko::test
