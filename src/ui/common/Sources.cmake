# The shared view components and the window ground every window builds on.
list(APPEND PELKO_UI_QML_FILES
  common/DarkroomWindow.qml
  common/AmberButton.qml
  common/QuietButton.qml
  common/GlassIconButton.qml
  common/RaisedIconButton.qml
  common/MiniSwitch.qml
  common/AlertWindow.qml
  common/RisoVideoFrame.qml
  common/ThumbnailView.qml
  common/SpeakerHeader.qml
  common/Mascot.qml
  common/MascotEye.qml
  common/MascotProp.qml
  common/FullDiskAccessGuideWindow.qml
  common/SteppedBusyIndicator.qml
  common/ThemeToolTip.qml
  common/FocusRing.qml
  common/FocusButton.qml)
list(APPEND PELKO_UI_SHADERS
  common/shaders/verticalfade.frag)
list(APPEND PELKO_UI_SOURCES
  common/InterfaceIcons.h common/InterfaceIcons.cpp
  common/PathIconSource.h common/PathIconSource.cpp
  common/KeyedRows.h common/KeyedRows.cpp
  common/FocusInSight.h common/FocusInSight.cpp
  common/WindowEventWatcher.h common/WindowEventWatcher.cpp
  common/InnermostEscape.h common/InnermostEscape.cpp
  common/ScreenTabOrder.h common/ScreenTabOrder.cpp
  common/RingAfterPopup.h common/RingAfterPopup.cpp
  common/SummaryFitting.h common/SummaryFitting.cpp
  common/PathBreaks.h common/PathBreaks.cpp
  common/Motion.h common/Motion.cpp
  common/ThemeToolTips.h common/ThemeToolTips.cpp
  common/ChoiceListWidth.h common/ChoiceListWidth.cpp
  common/MenuKey.h common/MenuKey.cpp
  common/StepClock.h common/StepClock.cpp
  common/ButtonStyle.h common/ButtonStyle.cpp
  common/MiniSwitchStyle.h common/MiniSwitchStyle.cpp
  common/RisoArt.h common/RisoArt.cpp
  common/RisoPictures.h common/RisoPictures.cpp
  common/RisoText.h common/RisoText.cpp
  common/CoverImage.h common/CoverImage.cpp
  common/ThumbnailLoader.h common/ThumbnailLoader.cpp
  common/TranscriptText.h common/TranscriptText.cpp
  common/SpeakerHeaderModel.h common/SpeakerHeaderModel.cpp
  common/MascotModel.h common/MascotModel.cpp
  common/FullDiskAccessGuide.h common/FullDiskAccessGuide.cpp)

# The icon table: each symbol's Breeze icon, copied into the resources under its symbol name.
set(PELKO_BREEZE_ICONS /usr/share/icons/breeze-dark)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/icons.txt pelko_icon_lines REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/icons.txt)
set(PELKO_UI_ICON_FILES)
foreach(line IN LISTS pelko_icon_lines)
  string(REGEX MATCH "^([^ ]+) +([^ ]+)$" matched "${line}")
  if(NOT matched)
    message(FATAL_ERROR "icons.txt: cannot read \"${line}\"")
  endif()
  set(symbol ${CMAKE_MATCH_1})
  set(drawing ${CMAKE_MATCH_2})
  if(drawing MATCHES "^own/")
    string(REGEX REPLACE "^own/" "${CMAKE_CURRENT_LIST_DIR}/icons/" icon "${drawing}")
  else()
    set(icon ${PELKO_BREEZE_ICONS}/${drawing})
  endif()
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "icon ${icon} for \"${symbol}\" is missing: install breeze-icon-theme (scripts/setup)")
  endif()
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/icons/${symbol}.svg)
  configure_file(${icon} ${copy} COPYONLY)
  set_source_files_properties(${copy} PROPERTIES QT_RESOURCE_ALIAS icons/${symbol}.svg)
  list(APPEND PELKO_UI_ICON_FILES ${copy})
endforeach()

# The segmented control of the export sheet.
list(APPEND PELKO_UI_QML_FILES
  common/AmberSegments.qml
  common/LazyLayer.qml
  common/WindowMenu.qml
  common/WindowMenuEntryContent.qml)
