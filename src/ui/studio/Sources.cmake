# The studio's views: the subtitle style editor and its parts (shared with the player), and the
# timeline panel with its canvas.
list(APPEND PELKO_UI_SOURCES
  studio/StyleTabModel.h studio/StyleTabModel.cpp
  studio/TimelineCanvasItem.h studio/TimelineCanvasItem.cpp
  studio/ClipFinderBarState.h studio/ClipFinderBarState.cpp
  studio/StudioListTexts.h studio/StudioListTexts.cpp
  studio/ClipRename.h studio/ClipRename.cpp
  studio/ClipDeletion.h studio/ClipDeletion.cpp
  studio/TranscriptColumnState.h studio/TranscriptColumnState.cpp
  studio/StudioViewerGeometry.h studio/StudioViewerGeometry.cpp
  studio/SubtitleMarginDrag.h studio/SubtitleMarginDrag.cpp
  studio/ClipFinderBarModel.h studio/ClipFinderBarModel.cpp
  studio/PlayerStudioPlayback.h studio/PlayerStudioPlayback.cpp
  studio/StudioTransportTexts.h studio/StudioTransportTexts.cpp
  studio/StudioViewModel.h studio/StudioViewModel.cpp
  studio/StudioOnlineNotice.h studio/StudioOnlineNotice.cpp
  studio/StudioFilmFacts.h studio/StudioFilmFacts.cpp
  studio/ClipWaveformBars.h studio/ClipWaveformBars.cpp
  studio/ClipWaveformItem.h studio/ClipWaveformItem.cpp
  studio/SuggestionListModel.h studio/SuggestionListModel.cpp
  studio/ClipListModel.h studio/ClipListModel.cpp
  studio/WatermarkLabelItem.h studio/WatermarkLabelItem.cpp
  studio/WatermarkPlacement.h studio/WatermarkPlacement.cpp
  studio/FilmSubtitleWork.h studio/FilmSubtitleWork.cpp
  studio/StudioFilmBinding.h studio/StudioFilmBinding.cpp
  studio/TrackSwitcherState.h studio/TrackSwitcherState.cpp
  studio/TrackSwitcherModel.h studio/TrackSwitcherModel.cpp
  studio/TranscriptColumnModel.h studio/TranscriptColumnModel.cpp
  studio/StudioLinesModel.h studio/StudioLinesModel.cpp
  studio/SubtitleDragModel.h studio/SubtitleDragModel.cpp)
list(APPEND PELKO_UI_QML_FILES
  studio/StudioSectionTitle.qml
  studio/ClipFinderBar.qml
  studio/ClipFinderMenuButton.qml
  studio/StudioStyleTab.qml
  studio/StyleRow.qml
  studio/StyleStepper.qml
  studio/StyleSwatch.qml
  studio/StylePresetCard.qml
  studio/StudioTimelinePanel.qml
  studio/TimelineZoomButton.qml
  studio/StudioView.qml
  studio/StudioViewer.qml
  studio/StudioTransport.qml
  studio/StudioRoundButton.qml
  studio/StudioMarkBadge.qml
  studio/ClipThumbnail.qml
  studio/ClipWaveform.qml
  studio/ClipCover.qml
  studio/SuggestionList.qml
  studio/ClipRow.qml
  studio/StudioInspector.qml
  studio/StudioWatermark.qml
  studio/StudioOnlineNoticeCard.qml
  studio/StudioTrackSwitcher.qml
  studio/StudioRecognizeButton.qml
  studio/StudioTranscriptLine.qml
  studio/StudioTranscriptColumn.qml)
