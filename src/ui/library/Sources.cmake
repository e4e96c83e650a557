# The library wall: the page with its link field, the film cards, their plates, gauge and glow.
list(APPEND PELKO_UI_SOURCES
  library/DevelopingPhase.h library/DevelopingPhase.cpp
  library/CoverLook.h library/CoverLook.cpp
  library/ExposureMarks.h library/ExposureMarks.cpp
  library/PlateContent.h library/PlateContent.cpp
  library/LinkExtraction.h library/LinkExtraction.cpp
  library/WallLayout.h library/WallLayout.cpp
  library/WallServices.h
  library/FilmCard.h library/FilmCard.cpp
  library/FilmWallModel.h library/FilmWallModel.cpp
  library/LibraryPageModel.h library/LibraryPageModel.cpp)
