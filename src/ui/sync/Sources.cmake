# The sync link and its popover, as components: no window places them yet.
list(APPEND PELKO_UI_QML_FILES
  sync/SyncLink.qml
  sync/SyncLinkRow.qml
  sync/SyncPopover.qml
  sync/SyncDeviceRow.qml)
