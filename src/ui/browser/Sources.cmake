# The built-in browser's page: the toolbar, the start page, the error view and the web view.
list(APPEND PELKO_UI_QML_FILES
  browser/BrowserPage.qml
  browser/BrowserNavButton.qml
  browser/PageDialogSheet.qml
  browser/DownloadMenu.qml
  browser/DownloadMenuRow.qml
  browser/BlockerButton.qml
  browser/BlockerPopoverContent.qml)
list(APPEND PELKO_UI_SOURCES
  browser/BrowserToolbarRules.h browser/BrowserToolbarRules.cpp
  browser/BrowserPageModel.h browser/BrowserPageModel.cpp
  browser/SignInBannerText.h browser/SignInBannerText.cpp
  browser/BrowserErrorText.h browser/BrowserErrorText.cpp
  browser/DownloadMenuModel.h browser/DownloadMenuModel.cpp
  browser/QuickWebView.h browser/QuickWebView.cpp
  browser/BlockerPopoverRules.h browser/BlockerPopoverRules.cpp
  browser/BlockerPopoverModel.h browser/BlockerPopoverModel.cpp)
# Loaded only when the browser makes its web view, so that nothing imports the web engine before.
list(APPEND PELKO_UI_RESOURCES browser/PageWebView.qml)
