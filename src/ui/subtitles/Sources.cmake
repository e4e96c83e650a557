# The subtitle controls: derived state of the subtitle popover's rows and panels.
list(APPEND PELKO_UI_SOURCES
  subtitles/SourceTrackStatus.h subtitles/SourceTrackStatus.cpp
  subtitles/SetupBlockerStatus.h subtitles/SetupBlockerStatus.cpp)
list(APPEND PELKO_UI_SOURCES
  subtitles/TrackStatusLine.h subtitles/TrackStatusLine.cpp)
