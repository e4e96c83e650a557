# Adding videos: the download dialog with its step rail, and the first-run onboarding.
list(APPEND PELKO_UI_QML_FILES)
list(APPEND PELKO_UI_SOURCES
  add/DownloadWorkflow.h add/DownloadWorkflow.cpp
  add/DownloadSubmission.h add/DownloadSubmission.cpp)
