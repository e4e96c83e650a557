# Adding videos: the download dialog with its step rail, and the first-run onboarding.
list(APPEND PELKO_UI_QML_FILES
  add/AddVideosSheet.qml
  add/DownloadVideosSheet.qml
  add/DownloadChoices.qml
  add/ChoiceTile.qml
  add/StepRow.qml
  add/StepNotice.qml
  add/NoticeButton.qml
  add/FieldMenu.qml
  add/OptionCheckRow.qml
  add/RecognitionBox.qml
  add/TranslationBox.qml
  add/OnboardingProgress.qml
  add/OnboardingView.qml
  add/OnboardingHeader.qml
  add/LibraryStepView.qml
  add/RecentLibraryRow.qml
  add/SubtitleStepView.qml
  add/ChoiceRow.qml
  add/ComponentsStepView.qml
  add/ComponentRow.qml)
list(APPEND PELKO_UI_SOURCES
  add/DownloadWorkflow.h add/DownloadWorkflow.cpp
  add/DownloadSubmission.h add/DownloadSubmission.cpp
  add/DownloadSheetState.h add/DownloadSheetState.cpp
  add/DownloadSheetModel.h add/DownloadSheetModel.cpp
  add/WorkflowRail.h add/WorkflowRail.cpp
  add/BackdropField.h add/BackdropField.cpp
  add/OnboardingBackdrop.h add/OnboardingBackdrop.cpp
  add/OnboardingProgress.h add/OnboardingProgress.cpp
  add/OnboardingFlow.h add/OnboardingFlow.cpp
  add/ComponentsStep.h add/ComponentsStep.cpp
  add/ComponentsStepModel.h add/ComponentsStepModel.cpp
  add/SubtitleStep.h add/SubtitleStep.cpp
  add/SubtitleStepModel.h add/SubtitleStepModel.cpp
  add/WorkflowMenus.h add/WorkflowMenus.cpp
  add/SheetMetrics.h add/SheetMetrics.cpp
  add/OnboardingMetrics.h add/OnboardingMetrics.cpp
  add/LibraryStep.h add/LibraryStep.cpp
  add/LibraryStepModel.h add/LibraryStepModel.cpp
  add/MascotPointer.h)
