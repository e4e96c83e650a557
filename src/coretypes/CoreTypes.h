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
#include "studio/StudioModel.h"
#include "studio/TimelinePanelModel.h"
#include "shell/UsageRecorder.h"
#include "feedback/FeedbackCenter.h"
#include "feedback/FeedbackForm.h"
#include "sync/SyncLinkModel.h"
#include "sync/SyncPopoverModel.h"
#include "sync/SyncServer.h"

#include <QJSEngine>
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

struct PageDialogsRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::PageDialogs)
    QML_NAMED_ELEMENT(PageDialogs)
    QML_UNCREATABLE("handed out by BrowserModel")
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

struct StudioModelRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::StudioModel)
    QML_NAMED_ELEMENT(StudioModel)
    QML_UNCREATABLE("created by the player window")
};

struct TimelinePanelModelRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::TimelinePanelModel)
    QML_NAMED_ELEMENT(TimelinePanelModel)
    QML_UNCREATABLE("created with the studio")
};

// The program's one feedback center, reached from any view: failure surfaces make their forms
// through it and post reports that the library window shows as a sheet.
struct FeedbackCenterRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::FeedbackCenter)
    QML_NAMED_ELEMENT(FeedbackCenter)
    QML_SINGLETON

public:
    static pelko::FeedbackCenter *create(QQmlEngine *, QJSEngine *)
    {
        pelko::FeedbackCenter *center = &pelko::FeedbackCenter::shared();
        QJSEngine::setObjectOwnership(center, QJSEngine::CppOwnership);
        return center;
    }
};

struct FeedbackFormRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::FeedbackForm)
    QML_NAMED_ELEMENT(FeedbackForm)
    QML_UNCREATABLE("made by FeedbackCenter")
};

struct SyncServerRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::SyncServer)
    QML_NAMED_ELEMENT(SyncServer)
    QML_UNCREATABLE("created by the environment")
};

// The sync link's and popover's state, made by their views over the shared server.
struct SyncLinkModelRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::SyncLinkModel)
    QML_NAMED_ELEMENT(SyncLinkModel)
};

struct SyncPopoverModelRegistration {
    Q_GADGET
    QML_FOREIGN(pelko::SyncPopoverModel)
    QML_NAMED_ELEMENT(SyncPopoverModel)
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
