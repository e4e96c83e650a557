# The shared view components and the window ground every window builds on.
list(APPEND PELKO_UI_QML_FILES
  common/DarkroomWindow.qml)
list(APPEND PELKO_UI_QML_FILES
  common/AmberSegments.qml)
