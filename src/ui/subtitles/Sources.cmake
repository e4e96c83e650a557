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
list(APPEND PELKO_UI_SOURCES
  subtitles/SubtitleMenuTitle.h subtitles/SubtitleMenuTitle.cpp
  subtitles/TrackRowContent.h subtitles/TrackRowContent.cpp
  subtitles/RecognizePanelState.h subtitles/RecognizePanelState.cpp
  subtitles/TranslatePanelState.h subtitles/TranslatePanelState.cpp
  subtitles/FailureText.h subtitles/FailureText.cpp
  subtitles/TrackRemoval.h subtitles/TrackRemoval.cpp
  subtitles/SubtitlePopover.h subtitles/SubtitlePopover.cpp subtitles/SubtitlePopoverPanels.cpp)
# The details card of a failed track and its frame; secrets in failure texts are masked.
list(APPEND PELKO_UI_SOURCES
  subtitles/SecretMasking.h subtitles/SecretMasking.cpp
  subtitles/PanelCardStyle.h subtitles/PanelCardStyle.cpp
  subtitles/FailureDetailsModel.h subtitles/FailureDetailsModel.cpp)
list(APPEND PELKO_UI_QML_FILES
  subtitles/CardLinkButton.qml
  subtitles/FailureDetails.qml)
