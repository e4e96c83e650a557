#pragma once

#include <QUuid>

#include <functional>

namespace pelko {

class AppNavigation;
class AppSettings;
class LibraryService;
class PipelineCoordinator;
class SpeechModelStore;
class ToolManager;

// The services a wall and its cards read and command; owned by the environment, outliving
// every card. Main thread only.
struct WallServices {
    LibraryService &library;
    PipelineCoordinator &pipeline;
    AppSettings &settings;
    ToolManager &tools;
    SpeechModelStore &models;
    AppNavigation &navigation;
};

} // namespace pelko
