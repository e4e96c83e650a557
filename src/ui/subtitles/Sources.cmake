# The subtitle controls: derived state of the subtitle popover's rows and panels.
list(APPEND PELKO_UI_SOURCES
  subtitles/SourceTrackStatus.h subtitles/SourceTrackStatus.cpp
  subtitles/SetupBlockerStatus.h subtitles/SetupBlockerStatus.cpp)
list(APPEND PELKO_UI_SOURCES
  subtitles/TrackStatusLine.h subtitles/TrackStatusLine.cpp)
list(APPEND PELKO_UI_SOURCES
  subtitles/TranslationEntries.h subtitles/TranslationEntries.cpp
  subtitles/SubtitleJobRecipe.h subtitles/SubtitleJobRecipe.cpp)
list(APPEND PELKO_UI_SOURCES
  subtitles/SubtitleSelectionChoice.h subtitles/SubtitleSelectionChoice.cpp)
list(APPEND PELKO_UI_SOURCES
  subtitles/TranslationVersions.h subtitles/TranslationVersions.cpp)
# The track rows of the popover and their looks.
list(APPEND PELKO_UI_SOURCES
  subtitles/TrackRowLook.h subtitles/TrackRowLook.cpp
  subtitles/SourceTrackRowLook.h subtitles/SourceTrackRowLook.cpp
  subtitles/ProgressBarLook.h subtitles/ProgressBarLook.cpp
  subtitles/BilingualChipLook.h subtitles/BilingualChipLook.cpp)
list(APPEND PELKO_UI_QML_FILES
  subtitles/TrackRow.qml
  subtitles/SourceTrackRow.qml
  subtitles/TrackProgressBar.qml
  subtitles/BilingualChip.qml)
# The details card of a failed track and its frame.
list(APPEND PELKO_UI_SOURCES
  subtitles/PanelCardStyle.h subtitles/PanelCardStyle.cpp
  subtitles/FailureDetailsModel.h subtitles/FailureDetailsModel.cpp)
list(APPEND PELKO_UI_QML_FILES
  subtitles/CardLinkButton.qml
  subtitles/FailureDetails.qml)
# The redo panels' frame and the option rows and pickers the panels are made of.
list(APPEND PELKO_UI_SOURCES
  subtitles/OptionRowLook.h subtitles/OptionRowLook.cpp
  subtitles/SizeGlyphLook.h subtitles/SizeGlyphLook.cpp
  subtitles/SpokenLanguageItems.h subtitles/SpokenLanguageItems.cpp)
list(APPEND PELKO_UI_QML_FILES
  subtitles/RedoPanel.qml
  subtitles/InfoButton.qml
  subtitles/OptionRow.qml
  subtitles/PopupField.qml
  subtitles/SmartTranslationRow.qml
  subtitles/SizeGlyphPicker.qml
  subtitles/SpokenLanguageMenu.qml
  subtitles/DarkroomMenu.qml)
list(APPEND PELKO_UI_SOURCES
  subtitles/SubtitleMenuTitle.h subtitles/SubtitleMenuTitle.cpp
  subtitles/TrackRowContent.h subtitles/TrackRowContent.cpp
  subtitles/RecognizePanelState.h subtitles/RecognizePanelState.cpp
  subtitles/TranslatePanelState.h subtitles/TranslatePanelState.cpp
  subtitles/FailureText.h subtitles/FailureText.cpp
  subtitles/TrackRemoval.h subtitles/TrackRemoval.cpp
  subtitles/SubtitlePopover.h subtitles/SubtitlePopover.cpp subtitles/SubtitlePopoverPanels.cpp)
# The subtitle lines a player starts a film with.
list(APPEND PELKO_UI_SOURCES
  subtitles/InitialSubtitleChoice.h subtitles/InitialSubtitleChoice.cpp)
list(APPEND PELKO_UI_SOURCES
  subtitles/SubtitlePopoverLook.h subtitles/SubtitlePopoverLook.cpp)
list(APPEND PELKO_UI_QML_FILES
  subtitles/SubtitleMenu.qml
  subtitles/SubtitlePopoverContent.qml
  subtitles/SubtitleGroupHeader.qml
  subtitles/SubtitleEntryRow.qml
  subtitles/SubtitleTrackRow.qml
  subtitles/SubtitlePanel.qml
  subtitles/AddTranslationMenu.qml
  subtitles/StudioTrackPopover.qml
  subtitles/FailurePanel.qml
  subtitles/RecognizeFields.qml
  subtitles/RecognizePanel.qml
  subtitles/TranslatePanel.qml
  subtitles/RecognizePopover.qml)
# The smart-line-breaks window and its demonstration.
list(APPEND PELKO_UI_SOURCES
  subtitles/LineBreakComparison.h subtitles/LineBreakComparison.cpp
  subtitles/CompareSideModel.h subtitles/CompareSideModel.cpp
  subtitles/LineBreakDemoClock.h subtitles/LineBreakDemoClock.cpp
  subtitles/SmartLineBreaksExplainer.h subtitles/SmartLineBreaksExplainer.cpp)
list(APPEND PELKO_UI_QML_FILES
  subtitles/SmartLineBreaksWindow.qml
  subtitles/CompareSide.qml)
