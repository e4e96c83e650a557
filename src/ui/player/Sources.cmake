# The player window: the player model over its engine (libmpv), and the views.
list(APPEND PELKO_UI_SOURCES
  player/PlaybackEngine.h
  player/MpvEngine.h player/MpvEngine.cpp
  player/MpvVideoItem.h player/MpvVideoItem.cpp
  player/PlayerModel.h player/PlayerModel.cpp player/PlayerModelSubtitles.cpp)
