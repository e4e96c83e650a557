#pragma once

#include "async/Sleep.h"
#include "process/ToolManager.h"
#include "platform/AppDirectories.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <stdexcept>

namespace pelko::test {

// A real tool manager whose custom paths the cases set: at nothing (missing), at small
// stand-in executables (an FFmpeg without libass, a yt-dlp of a known version), or with an
// install that fails or keeps running. The automatic installs it starts by itself ask a
// loopback host that has no releases, never the network.
struct ToolsFixture {
    LoopbackServer releases;
    QHash<ExternalTool, QString> customPaths;
    ToolManager tools{CustomToolPaths{[this](ExternalTool tool) { return customPaths.value(tool); },
                                      [this](ExternalTool tool, const QString &path) { customPaths.insert(tool, path); }},
                      std::make_shared<ToolInstaller>(AppDirectories::toolsFolder(), loopbackHosts())};

    ToolReleaseHosts loopbackHosts()
    {
        ToolReleaseHosts hosts;
        hosts.site = releases.url(QStringLiteral("/"));
        hosts.api = releases.url(QStringLiteral("/api/"));
        hosts.siteOverridden = true;
        hosts.apiOverridden = true;
        return hosts;
    }

    ~ToolsFixture()
    {
        for (ExternalTool tool : {ExternalTool::YtDlp, ExternalTool::FFmpeg, ExternalTool::QuickJS}) {
            tools.cancelOperation(tool);
            await(tools.waitForOperation(tool));
        }
    }

    void makeMissing(ExternalTool tool)
    {
        customPaths.insert(tool, QStringLiteral("/nonexistent/") + rawValue(tool));
        await(tools.refreshStatus(tool));
    }

    // A shell script that answers the version and filter questions as the tool would.
    void makeStandIn(ExternalTool tool, const QString &versionLine, const QString &filters = {})
    {
        const QString path = TestEnvironment::makeFolder("standins") + QLatin1Char('/') + toolExecutableName(tool);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the stand-in");
        file.write(QStringLiteral("#!/bin/sh\ncase \"$*\" in\n*-filters*) printf '%1\\n' ;;\n*) echo '%2' ;;\nesac\n")
                       .arg(filters, versionLine)
                       .toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        customPaths.insert(tool, path);
        await(tools.refreshStatus(tool));
    }

    void makeFailed(ExternalTool tool, const QString &message)
    {
        makeMissing(tool);
        tools.startOperation(tool, true, [message](ToolProgress, CancelToken) -> Task<> {
            throw std::runtime_error(message.toStdString());
            co_return;
        });
        await(tools.waitForOperation(tool));
    }

    // Runs until cancelled or the fixture ends.
    void makeWorking(ExternalTool tool, std::optional<double> progress, const QString &message)
    {
        tools.startOperation(tool, true, [progress, message](ToolProgress report, CancelToken token) -> Task<> {
            report(progress, message);
            co_await sleepFor(std::chrono::seconds(60), token);
        });
    }
};

} // namespace pelko::test
