# The library window: root, sidebar, library switcher, import sheet and export notices.
list(APPEND PELKO_UI_QML_FILES
  library/LibraryWindowRoot.qml
  library/DownloadSheetLayer.qml
  library/ImportSheetLayer.qml
  library/Sidebar.qml
  library/SidebarRow.qml
  library/SidebarEntry.qml
  library/SidebarHeading.qml
  library/LibraryPagePlaceholder.qml
  library/FeedbackCard.qml
  library/ActivityFooter.qml
  library/LibrarySwitcher.qml
  library/LibrarySwitcherMenu.qml
  library/LibraryIcon.qml
  library/LibraryButton.qml
  library/ExportNoticeCard.qml
  library/ImportVideosSheet.qml
  library/ImportChoiceTile.qml
  library/LibraryPrompts.qml)
list(APPEND PELKO_UI_SOURCES
  library/SidebarState.h library/SidebarState.cpp
  library/SidebarModel.h library/SidebarModel.cpp
  library/LibrarySwitcherState.h library/LibrarySwitcherState.cpp
  library/LibrarySwitcherModel.h library/LibrarySwitcherModel.cpp
  library/ExportNoticeState.h library/ExportNoticeState.cpp
  library/ExportNoticeModel.h library/ExportNoticeModel.cpp
  library/ImportSheetState.h library/ImportSheetState.cpp
  library/ImportSheetModel.h library/ImportSheetModel.cpp
  library/ImportSubtitleJob.h library/ImportSubtitleJob.cpp
  library/VideoImporter.h library/VideoImporter.cpp
  library/LibraryPrompter.h
  library/QuickPrompter.h library/QuickPrompter.cpp
  library/PromptFront.h library/PromptFront.cpp
  library/LibraryActions.h library/LibraryActions.cpp
  library/LibraryIcons.h library/LibraryIcons.cpp
  library/LibraryWindowModel.h library/LibraryWindowModel.cpp)

# The library wall: the page with its link field, the film cards, their plates, gauge and glow.
list(APPEND PELKO_UI_SOURCES
  library/DevelopingPhase.h library/DevelopingPhase.cpp
  library/CoverLook.h library/CoverLook.cpp
  library/ExposureMarks.h library/ExposureMarks.cpp
  library/PlateContent.h library/PlateContent.cpp
  library/OnlineNoticePlates.h library/OnlineNoticePlates.cpp
  library/JobFeedback.h library/JobFeedback.cpp
  library/LinkExtraction.h library/LinkExtraction.cpp
  library/LinkDelivery.h library/LinkDelivery.cpp
  library/WallLayout.h library/WallLayout.cpp
  library/WallServices.h
  library/FilmCard.h library/FilmCard.cpp
  library/FilmWallModel.h library/FilmWallModel.cpp
  library/LibraryPageModel.h library/LibraryPageModel.cpp
  library/GlowClock.h library/GlowClock.cpp
  library/WallMotion.h library/WallMotion.cpp)
list(APPEND PELKO_UI_QML_FILES
  library/LibraryPage.qml
  library/LibraryPageDialogs.qml
  library/LinkField.qml
  library/WallView.qml
  library/WallPlaceholders.qml
  library/PrintView.qml
  library/PrintMenu.qml
  library/PrintHalo.qml
  library/PrintPlate.qml
  library/PlatePill.qml
  library/PrintStatus.qml
  library/ExposureScale.qml
  library/PrintGlow.qml
  library/DevelopedCover.qml
  library/JobControls.qml
  library/ExportChip.qml
  library/GaugeSection.qml
  library/WallIcon.qml)
list(APPEND PELKO_UI_SHADERS
  library/shaders/printglow.frag
  library/shaders/develop.frag
  library/shaders/shadow.frag
  library/shaders/ticks.frag)

# Export: the actions behind the export sheet, the sheet's and the render queue's state.
list(APPEND PELKO_UI_SOURCES
  library/ExportActions.h library/ExportActions.cpp
  library/ExportSheetState.h library/ExportSheetState.cpp
  library/RenderQueueStatus.h library/RenderQueueStatus.cpp
  library/RenderQueueModel.h library/RenderQueueModel.cpp
  library/ExportSheetModel.h library/ExportSheetModel.cpp)
list(APPEND PELKO_UI_QML_FILES
  library/ProgressRing.qml
  library/RenderQueueRow.qml
  library/RenderQueuePopover.qml
  library/RenderQueueButton.qml
  library/ExportSheet.qml
  library/ExportSheetRow.qml
  library/ExportSheetCheck.qml)

# The player window's export end: its model, the queue button and export button, the sheet.
list(APPEND PELKO_UI_SOURCES
  library/PlayerExportModel.h library/PlayerExportModel.cpp)
list(APPEND PELKO_UI_QML_FILES
  library/PlayerExportControls.qml)
