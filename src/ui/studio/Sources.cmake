# The studio's views that the player shares: the subtitle style editor and its parts.
list(APPEND PELKO_UI_SOURCES
  studio/StyleTabModel.h studio/StyleTabModel.cpp)
list(APPEND PELKO_UI_QML_FILES
  studio/StudioSectionTitle.qml
  studio/StudioStyleTab.qml
  studio/StyleRow.qml
  studio/StyleStepper.qml
  studio/StyleSwatch.qml
  studio/StylePresetCard.qml)
