#pragma once

#include "browser/BrowserModel.h"
#include "export/ExportChoices.h"
#include "library/LibraryService.h"
#include "model/SubtitleChoices.h"
#include "online/DownloadChoices.h"
#include "pipeline/PipelineCoordinator.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "settings/SettingsChoices.h"
#include "shell/AppNavigation.h"
#include "shell/AppUpdater.h"
#include "speech/SpeechModelStore.h"
#include "shell/UsageRecorder.h"

#include <QtQml/qqml.h>

// The services and models the views bind to, as types of the Pelko.Core module, so that
// qmllint and qmlcachegen check every binding against their properties. The headless areas
// stay free of QML: each type is registered here, beside them. The environment creates every
// instance and hands it to the window as a required property; none is creatable in QML.
namespace pelko::coretypes {

struct AppSettingsRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_UNCREATABLE("created by the environment")
};

struct TranslationProviderSettingsRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::TranslationProviderSettings)
    QML_NAMED_ELEMENT(TranslationProviderSettings)
    QML_UNCREATABLE("handed out by AppSettings")
};

struct BrowserModelRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::BrowserModel)
    QML_NAMED_ELEMENT(BrowserModel)
    QML_UNCREATABLE("created by the environment")
};

struct AppNavigationRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::AppNavigation)
    QML_NAMED_ELEMENT(AppNavigation)
    QML_UNCREATABLE("created by the environment")
};

struct AppUpdaterRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::AppUpdater)
    QML_NAMED_ELEMENT(AppUpdater)
    QML_UNCREATABLE("created by the environment")
};

struct LibraryServiceRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::LibraryService)
    QML_NAMED_ELEMENT(LibraryService)
    QML_UNCREATABLE("created by the environment")
};

struct ToolManagerRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::ToolManager)
    QML_NAMED_ELEMENT(ToolManager)
    QML_UNCREATABLE("created by the environment")
};

struct SpeechModelStoreRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::SpeechModelStore)
    QML_NAMED_ELEMENT(SpeechModelStore)
    QML_UNCREATABLE("created by the environment")
};

struct PipelineCoordinatorRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::PipelineCoordinator)
    QML_NAMED_ELEMENT(PipelineCoordinator)
    QML_UNCREATABLE("created by the environment")
};

struct UsageRecorderRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::UsageRecorder)
    QML_NAMED_ELEMENT(UsageRecorder)
    QML_UNCREATABLE("created by the environment")
};

// The closed choices, so that a view compares with `ExportChoices.x264` and not a number.
namespace ExportChoicesRegistration {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(pelko::ExportChoices)
QML_NAMED_ELEMENT(ExportChoices)
}

namespace DownloadChoicesRegistration {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(pelko::DownloadChoices)
QML_NAMED_ELEMENT(DownloadChoices)
}

namespace SubtitleChoicesRegistration {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(pelko::SubtitleChoices)
QML_NAMED_ELEMENT(SubtitleChoices)
}

namespace SettingsChoicesRegistration {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(pelko::SettingsChoices)
QML_NAMED_ELEMENT(SettingsChoices)
}

} // namespace pelko::coretypes
