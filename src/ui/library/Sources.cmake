# The library window: root, sidebar, library switcher, import sheet and export notices.
list(APPEND PELKO_UI_QML_FILES
  library/LibraryWindowRoot.qml
  library/Sidebar.qml
  library/SidebarRow.qml
  library/SidebarEntry.qml
  library/LibraryPagePlaceholder.qml
  library/FeedbackCard.qml
  library/ActivityFooter.qml
  library/LibrarySwitcher.qml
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
  library/LibraryActions.h library/LibraryActions.cpp
  library/LibraryIcons.h library/LibraryIcons.cpp
  library/LibraryWindowModel.h library/LibraryWindowModel.cpp)
