# The player window: the player model over its engine (libmpv), the layout maths and
# the views.
list(APPEND PELKO_UI_SOURCES
  player/AlertPrompter.h player/AlertPrompter.cpp
  player/ClipFrameLoader.h player/ClipFrameLoader.cpp
  player/FilmDeletion.h player/FilmDeletion.cpp
  player/FilmInfo.h player/FilmInfo.cpp
  player/HighlightRows.h player/HighlightRows.cpp
  player/HighlightScrubber.h player/HighlightScrubber.cpp
  player/HighlightScrubberModel.h player/HighlightScrubberModel.cpp
  player/HighlightSpans.h player/HighlightSpans.cpp
  player/KeyFocusKeeper.h player/KeyFocusKeeper.cpp
  player/ReturnPressesButton.h player/ReturnPressesButton.cpp
  player/PlaybackEngine.h player/NoVideoEngine.h
  player/MpvEngine.h player/MpvEngine.cpp
  player/MpvVideoItem.h player/MpvVideoItem.cpp
  player/PlaybackSpeeds.h player/PlaybackSpeeds.cpp
  player/PlayerKeys.h player/PlayerKeys.cpp
  player/PlayerModel.h player/PlayerModel.cpp player/PlayerModelSubtitles.cpp
  player/PlayerWindowModel.h player/PlayerWindowModel.cpp
  player/PlayerChrome.h player/PlayerChrome.cpp
  player/PlayerFilmModel.h player/PlayerFilmModel.cpp
  player/PlayerTranscriptModel.h player/PlayerTranscriptModel.cpp
  player/PlayerHighlightsModel.h player/PlayerHighlightsModel.cpp
  player/PlayerOpenProbe.h player/PlayerOpenProbe.cpp
  player/ClipFinderProbe.h player/ClipFinderProbe.cpp
  player/SubtitleLayout.h player/SubtitleLayout.cpp
  player/SubtitleWorkState.h player/SubtitleWorkState.cpp
  player/TranscriptFollow.h player/TranscriptFollow.cpp
  player/TranscriptListModel.h player/TranscriptListModel.cpp)
list(APPEND PELKO_UI_QML_FILES
  player/FilmInfoPanel.qml
  player/HighlightNumber.qml
  player/HighlightsTab.qml
  player/HighlightPreview.qml
  player/HighlightScrubber.qml
  player/ModeSwitch.qml
  player/PlayerStage.qml
  player/PlayerWindow.qml
  player/SpeedMenu.qml
  player/StyleTabPane.qml
  player/SubtitleOverlay.qml
  player/TranscriptPanel.qml)
list(APPEND PELKO_UI_SHADERS
  player/shaders/dimmedcover.frag
  player/shaders/subtitleshadow.frag)
