# The built-in browser's page: the toolbar, the start page, the error view and the web view.
list(APPEND PELKO_UI_QML_FILES
  browser/BrowserPage.qml
  browser/BrowserNavButton.qml
  browser/PageWebView.qml)
list(APPEND PELKO_UI_SOURCES
  browser/BrowserToolbarRules.h browser/BrowserToolbarRules.cpp
  browser/BrowserPageModel.h browser/BrowserPageModel.cpp
  browser/QuickWebView.h browser/QuickWebView.cpp)
