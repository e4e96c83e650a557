# The feedback form and the ways to it: the link with its popover, the text link, the inline
# message with a link, and the sheet the library window shows for a posted report.
list(APPEND PELKO_UI_QML_FILES
  feedback/FeedbackPopover.qml
  feedback/FeedbackPopup.qml
  feedback/FeedbackLink.qml
  feedback/FeedbackTextLink.qml
  feedback/InlineFeedbackText.qml
  feedback/FeedbackSheet.qml)
list(APPEND PELKO_UI_SOURCES
  feedback/PopoverPlacement.h feedback/PopoverPlacement.cpp)
