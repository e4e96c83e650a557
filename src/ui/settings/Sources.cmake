# The settings pages in the library window's detail area: the frame, the AI services page with
# its provider list, connection form, model list and custom headers.
list(APPEND PELKO_UI_SOURCES
  settings/ProviderFormRules.h settings/ProviderFormRules.cpp
  settings/ModelListState.h settings/ModelListState.cpp
  settings/HeaderRowsModel.h settings/HeaderRowsModel.cpp
  settings/AIProviderPageModel.h settings/AIProviderPageModel.cpp
  settings/SettingsPageModel.h settings/SettingsPageModel.cpp
  settings/TranslationPageModel.h settings/TranslationPageModel.cpp
  settings/FullContextExplainer.h settings/FullContextExplainer.cpp
  settings/SpeechPageModel.h settings/SpeechPageModel.cpp
  settings/ToolRowLook.h settings/ToolRowLook.cpp
  settings/ExternalToolsSectionModel.h settings/ExternalToolsSectionModel.cpp
  settings/GeneralPageModel.h settings/GeneralPageModel.cpp)
list(APPEND PELKO_UI_QML_FILES
  settings/SettingsPage.qml
  settings/AIProviderSettingsPage.qml
  settings/ProviderList.qml
  settings/ProviderHeader.qml
  settings/ProviderIcon.qml
  settings/FormSection.qml
  settings/FormRow.qml
  settings/SettingsField.qml
  settings/SettingsPicker.qml
  settings/SymbolButton.qml
  settings/LinkButton.qml
  settings/APIKeyField.qml
  settings/ModelField.qml
  settings/HeadersSection.qml
  settings/TranslationSettingsPage.qml
  settings/SmartTranslationWindow.qml
  settings/SpeechSettingsPage.qml
  settings/ExternalToolsSection.qml
  settings/ToolRow.qml
  settings/SettingsIcon.qml
  settings/GeneralSettingsPage.qml)
