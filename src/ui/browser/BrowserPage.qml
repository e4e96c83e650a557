import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The built-in browser: the toolbar, then the start page, the error view or the live page.
Item {
    id: root
    required property BrowserModel browser
    property AppNavigation navigation: null
    property PipelineCoordinator pipeline: null
    property LibraryService library: null
    objectName: "browserPage"
    // Room kept free at the toolbar's right end for what the window lays over the page there
    // (the render jobs' button).
    property real topRightReserve: 0
    // A film a found video is already in, to be opened in its player.
    signal playerRequested(string filmID)

    BlockerPopoverModel {
        id: blockerModel
        browser: root.browser
    }

    BrowserPageModel {
        id: page
        browser: root.browser
        navigation: root.navigation
        pipeline: root.pipeline
        library: root.library
        onPlayerRequested: (filmID) => root.playerRequested(filmID)
    }

    Rectangle {
        anchors.fill: parent
        color: Darkroom.base
    }

    Component.onCompleted: page.appeared()
    // The page stays loaded while the library shows, silent.
    Component.onDestruction: if (root.browser) root.browser.pauseMedia()

    Shortcut {
        sequence: "Ctrl+L"
        onActivated: root.focusAddress()
    }

    // Ctrl+L: the address takes the keys. An open download menu, which holds them, closes
    // first; the field takes the focus again once the menu has handed it back.
    function focusAddress() {
        const menuWasOpen = page.menu.visible
        page.menu.visible = false
        address.forceActiveFocus()
        address.selectAll()
        if (menuWasOpen)
            addressRefocus.start()
    }
    Timer {
        id: addressRefocus
        interval: 0
        onTriggered: {
            address.forceActiveFocus()
            address.selectAll()
        }
    }

    Item {
        id: toolbar
        objectName: "browserToolbar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 52

        Row {
            id: navButtons
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            BrowserNavButton {
                objectName: "browserBack"
                symbol: "chevron.left"
                help: page.texts[BrowserPageModel.Back]
                enabled: root.browser.canGoBack
                onClicked: root.browser.goBack()
            }
            BrowserNavButton {
                objectName: "browserForward"
                symbol: "chevron.right"
                help: page.texts[BrowserPageModel.Forward]
                enabled: root.browser.canGoForward
                onClicked: root.browser.goForward()
            }
            BrowserNavButton {
                objectName: "browserReload"
                symbol: page.reloadSymbol
                help: page.reloadHelp
                enabled: !root.browser.isShowingStart
                onClicked: root.browser.reloadOrStop()
            }
            BrowserNavButton {
                objectName: "browserClose"
                symbol: "house"
                help: page.texts[BrowserPageModel.Close]
                enabled: !root.browser.isShowingStart
                onClicked: root.browser.close()
            }
        }

        Rectangle {
            id: field
            anchors.left: navButtons.right
            anchors.leftMargin: 8
            anchors.right: notice.visible ? notice.left : anyway.visible ? anyway.left : offerButton.left
            anchors.rightMargin: notice.visible ? 12 : 8
            anchors.verticalCenter: parent.verticalCenter
            height: 30
            radius: height / 2
            color: Darkroom.panel
            border.width: 1
            border.color: address.activeFocus ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.5)
                                              : Darkroom.hairline
            Image {
                id: fieldIcon
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                source: Icons.source(page.content === "error" ? page.errorSymbol : "globe")
                sourceSize.width: 22
                sourceSize.height: 22
                opacity: 0.7
            }
            TextField {
                id: address
                objectName: "browserAddress"
                anchors.left: fieldIcon.right
                anchors.leftMargin: 8
                anchors.right: shield.visible ? shield.left : parent.right
                anchors.rightMargin: shield.visible ? 8 : 12
                anchors.verticalCenter: parent.verticalCenter
                background: null
                padding: 0
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.82)
                placeholderText: page.texts[BrowserPageModel.Placeholder]
                placeholderTextColor: Darkroom.textTertiary
                selectByMouse: true
                // Set, never bound: while the field has the focus, the page never changes its text.
                text: page.addressText
                onActiveFocusChanged: text = activeFocus ? page.fullAddress : page.addressText
                Connections {
                    target: page
                    function onChanged() {
                        if (!address.activeFocus)
                            address.text = page.addressText
                    }
                }
                // A long address shows its start while the field is not being edited.
                onTextChanged: if (!activeFocus) cursorPosition = 0
                onAccepted: {
                    root.browser.submit(text)
                    root.forceActiveFocus()
                }
                Keys.onEscapePressed: root.forceActiveFocus()
            }
            BlockerButton {
                id: shield
                blocker: blockerModel
                anchors.right: parent.right
                anchors.rightMargin: 12 - 6
                anchors.verticalCenter: parent.verticalCenter
                visible: page.content === "page" && String(root.browser.url).length > 0 && !address.activeFocus
            }
        }

        Row {
            id: notice
            anchors.right: anyway.visible ? anyway.left : offerButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            visible: noticeText.text.length > 0 || popupText.text.length > 0 || blockerText.text.length > 0 || downloadText.visible
            // The page came before the blocker's rules were ready.
            Label {
                id: blockerText
                objectName: "browserBlockerNotice"
                anchors.verticalCenter: parent.verticalCenter
                visible: text.length > 0
                text: page.blockerNotice
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                color: Darkroom.amberSoft
            }
            Item {
                width: 7
                height: 1
                visible: blockerText.visible && (popupText.visible || downloadText.visible || noticeText.text.length > 0)
            }
            // A pop-up the page opened by itself, held back, with the way to open it still.
            Label {
                id: popupText
                objectName: "browserPopupNotice"
                anchors.verticalCenter: parent.verticalCenter
                visible: text.length > 0
                text: page.popupNotice
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
            CardLinkButton {
                objectName: "browserOpenPopup"
                anchors.verticalCenter: parent.verticalCenter
                visible: popupText.visible
                text: page.texts[BrowserPageModel.OpenPopup]
                font.pixelSize: 12
                focusPolicy: Qt.TabFocus
                onClicked: page.openBlockedPopup()
            }
            Item {
                width: 7
                height: 1
                visible: popupText.visible && (downloadText.visible || noticeText.text.length > 0)
            }
            // A download the page started, refused: this browser keeps only videos.
            Label {
                id: downloadText
                objectName: "browserDownloadNotice"
                anchors.verticalCenter: parent.verticalCenter
                visible: text.length > 0
                width: Math.min(implicitWidth, Math.max(120, toolbar.width / 3))
                elide: Text.ElideMiddle
                text: page.downloadNotice
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                color: Darkroom.amberSoft
            }
            Item {
                width: 7
                height: 1
                visible: downloadText.visible && noticeText.text.length > 0
            }
            IconImage {
                objectName: page.offer === "started" ? "browserNoticeCheck" : "browserNoticeWarning"
                anchors.verticalCenter: parent.verticalCenter
                visible: page.noticeSymbol.length > 0
                width: page.offer === "started" ? 10 : 11
                height: width
                source: Icons.source(page.noticeSymbol)
                sourceSize.width: 2 * width
                sourceSize.height: 2 * width
                color: page.offer === "started" ? Darkroom.green : Darkroom.amber
            }
            Label {
                id: noticeText
                objectName: "browserNotice"
                anchors.verticalCenter: parent.verticalCenter
                text: page.notice
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                font.weight: page.offer === "started" ? Font.Medium : Font.Normal
                color: page.offer === "protected" || page.offer === "failed" ? Darkroom.amberSoft
                     : page.offer === "started" ? Darkroom.text : Darkroom.textSecondary
            }
        }

        QuietButton {
            id: anyway
            objectName: "browserDownloadAnyway"
            anchors.right: offerButton.left
            anchors.rightMargin: visible ? 6 : 0
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? implicitWidth : 0
            visible: page.offer === "inLibrary"
            buttonHeight: 28
            text: page.texts[BrowserPageModel.DownloadAnyway]
            focusPolicy: Qt.TabFocus
            onClicked: page.downloadAnyway()
        }

        Item {
            id: offerButton
            anchors.right: parent.right
            anchors.rightMargin: 16 + root.topRightReserve
            anchors.verticalCenter: parent.verticalCenter
            width: amber.visible ? amber.implicitWidth
                 : page.offer === "several" ? pill.implicitWidth : quiet.implicitWidth
            height: 28
            AmberButton {
                id: amber
                objectName: "browserDownloadOne"
                visible: page.offer === "one" || page.offer === "inLibrary"
                buttonHeight: 28
                text: page.offerTitle
                focusPolicy: Qt.TabFocus
                onClicked: page.takeOffer()
            }
            // The pill of the library's plates, as a button that Tab reaches and Space presses.
            AbstractButton {
                id: pill
                objectName: "browserDownloadSeveral"
                anchors.verticalCenter: parent.verticalCenter
                visible: page.offer === "several"
                focusPolicy: Qt.TabFocus
                padding: 0
                Accessible.name: page.offerTitle
                onClicked: page.takeOffer()
                // No id inside: the content item is deferred; the button takes its size.
                contentItem: PlatePill {
                    isPrimary: true
                    showsChevron: true
                    title: page.offerTitle
                    onClicked: pill.clicked()
                }
                background: Item {
                    FocusRing { shown: pill.visualFocus; shapeRadius: height / 2 }
                }
                DownloadMenu {
                    menu: page.menu
                    onAddressWanted: root.focusAddress()
                    x: pill.width - width
                    y: pill.height + 6
                }
            }
            QuietButton {
                id: quiet
                objectName: "browserDownloadQuiet"
                visible: !amber.visible && page.offer !== "several"
                buttonHeight: 28
                text: page.offerTitle
                enabled: page.offer === "started" || page.offer === "failed"
                opacity: enabled ? 1 : 0.4
                focusPolicy: Qt.TabFocus
                onClicked: page.takeOffer()
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Darkroom.hairline
        }
        Rectangle {
            objectName: "browserProgress"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            height: 2
            visible: root.browser.isLoading
            width: Math.max(root.browser.progress, 0.05) * toolbar.width
            color: Darkroom.amber
            Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        }
    }

    Rectangle {
        id: banner
        objectName: "browserSignInBanner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        height: visible ? 40 : 0
        visible: page.signInBanner.length > 0
        color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.12)
        Label {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: retryNow.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: page.signInBanner
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 12
            color: Darkroom.text
        }
        QuietButton {
            id: retryNow
            objectName: "browserRetrySignIn"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            buttonHeight: 28
            text: page.texts[BrowserPageModel.RetryNow]
            focusPolicy: Qt.TabFocus
            onClicked: page.retrySignIn()
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Darkroom.hairline
        }
    }

    Item {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: banner.bottom
        anchors.bottom: parent.bottom

        Item {
            id: host
            objectName: "browserWebHost"
            anchors.fill: parent
            visible: page.content === "page"
            readonly property Item webItem: root.browser.viewItem as Item
            onWebItemChanged: attach()
            Component.onCompleted: attach()
            function attach() {
                if (webItem) {
                    webItem.parent = host
                    webItem.anchors.fill = host
                }
            }
        }

        PageDialogSheet {
            anchors.fill: parent
            z: 1
            dialogs: root.browser.dialogs
            visible: dialogs.shown && page.content === "page"
            // Answered, the keys go back to the page (unless the user went to the address).
            onVisibleChanged: if (!visible && host.webItem && !address.activeFocus) host.webItem.forceActiveFocus()
        }

        Column {
            objectName: "browserStartPage"
            visible: page.content === "start"
            anchors.centerIn: parent
            spacing: 0
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22
                height: 22
                source: Icons.source("globe")
                sourceSize.width: 44
                sourceSize.height: 44
                opacity: 0.7
            }
            Item { width: 1; height: 14 }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.texts[BrowserPageModel.StartTitle]
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Item { width: 1; height: 6 }
            Label {
                width: 360
                text: page.texts[BrowserPageModel.StartHint]
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 13
                lineHeight: 1.2
                color: Darkroom.textSecondary
            }
        }

        QuietButton {
            objectName: "browserClearLoginData"
            visible: page.content === "start"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            buttonHeight: 28
            text: page.texts[BrowserPageModel.ClearLoginData]
            focusPolicy: Qt.TabFocus
            onClicked: page.clearLoginData()
        }

        Column {
            objectName: "browserErrorView"
            visible: page.content === "error"
            anchors.centerIn: parent
            spacing: 8
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 20
                height: 20
                source: Icons.source(page.errorSymbol)
                sourceSize.width: 40
                sourceSize.height: 40
                opacity: 0.7
            }
            Item { width: 1; height: 4 }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                objectName: "browserErrorTitle"
                text: page.errorTitle
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                objectName: "browserErrorHint"
                text: page.errorHint
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
            Item { width: 1; height: 6 }
            QuietButton {
                objectName: "browserRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                buttonHeight: 28
                text: page.errorAction
                focusPolicy: Qt.TabFocus
                onClicked: page.retry()
            }
        }
    }
}
