pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The studio's transcript column: a header with the title, the track switcher and the copy
// button, then the film's lines (a click selects a line and marks it, Shift extends), or what
// stands in their way: recognition under way, a failed recognition with "重试", or the prompt
// to recognise. Over a marked range the make-clip bar turns it into a clip. `isStage` is the
// larger presentation that takes the picture's place for a film with sound only. Tab reaches
// its buttons; a click leaves the keys to the window.
//   studio, player, pipeline: the film's StudioModel, its PlayerModel, the PipelineCoordinator
//   isStage: false beside the picture, true in its place
//   settings, library, models, navigation, alerts, router: what the popovers work with
Rectangle {
    id: column
    objectName: "studioTranscriptColumn"
    required property StudioModel studio
    required property PlayerModel player
    required property PipelineCoordinator pipeline
    property bool isStage: false
    property AppSettings settings: null
    property LibraryService library: null
    property SpeechModelStore models: null
    property AppNavigation navigation: null
    property AlertPresenter alerts: null
    property WindowRouter router: null
    color: isStage ? Darkroom.base : Darkroom.panel

    TranscriptColumnModel {
        id: vm
        studio: column.studio
        player: column.player
        pipeline: column.pipeline
        isStage: column.isStage
    }
    StudioLinesModel {
        id: lines
        studio: column.studio
        player: column.player
    }

    // The header, side form.
    Column {
        id: sideHeader
        visible: !column.isStage
        width: column.width
        topPadding: 12
        bottomPadding: 12
        spacing: 8
        Item {
            x: 14
            width: column.width - 28
            height: 26
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTranslate("Studio", "字幕文稿")
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            GlassIconButton {
                objectName: "copyTranscript"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: vm.showsCopyButton
                diameter: 26
                symbol: "doc.on.doc"
                ToolTip.visible: hovered
                ToolTip.text: qsTranslate("Studio", "拷贝全部字幕")
                onClicked: lines.copyAll()
            }
        }
        StudioTrackSwitcher {
            x: 14
            width: column.width - 28
            visible: !column.isStage && vm.showsTrackSwitcher
            studio: column.studio
            player: column.player
            pipeline: column.pipeline
            settings: column.settings
            library: column.library
            models: column.models
            navigation: column.navigation
            alerts: column.alerts
            router: column.router
        }
    }
    // The header, stage form.
    Item {
        id: stageHeader
        visible: column.isStage
        width: column.width
        height: visible ? 54 : 0
        Text {
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            text: qsTranslate("Studio", "字幕文稿")
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Darkroom.text
        }
        Row {
            anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
            spacing: 10
            StudioTrackSwitcher {
                width: 280
                anchors.verticalCenter: parent.verticalCenter
                visible: column.isStage && vm.showsTrackSwitcher
                studio: column.studio
                player: column.player
                pipeline: column.pipeline
                settings: column.settings
                library: column.library
                models: column.models
                navigation: column.navigation
                alerts: column.alerts
                router: column.router
            }
            GlassIconButton {
                objectName: "copyTranscriptStage"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.showsCopyButton
                diameter: 26
                symbol: "doc.on.doc"
                ToolTip.visible: hovered
                ToolTip.text: qsTranslate("Studio", "拷贝全部字幕")
                onClicked: lines.copyAll()
            }
        }
    }
    Rectangle {
        id: rule
        y: column.isStage ? stageHeader.height : sideHeader.height
        width: column.width
        height: 1
        color: Darkroom.hairline
    }

    Item {
        id: content
        anchors { left: parent.left; right: parent.right; top: rule.bottom
                  bottom: column.isStage || !vm.showsMakeClip ? parent.bottom : sideBar.top }
        clip: true

        ListView {
            id: list
            objectName: "studioLines"
            visible: vm.content === TranscriptColumnModel.Lines
            width: column.isStage ? Math.min(parent.width, 640 + 36) : parent.width
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter
            topMargin: column.isStage ? 18 : 8
            bottomMargin: column.isStage ? 78 : 8
            leftMargin: column.isStage ? 18 : 8
            rightMargin: column.isStage ? 18 : 8
            spacing: 2
            model: lines
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            property bool hovering: hover.hovered
            HoverHandler { id: hover }

            NumberAnimation { id: glide; target: list; property: "contentY"; duration: 350; easing.type: Easing.OutCubic }

            // 1: jump, 2: glide; the row 35 % down the list.
            function follow(kind) {
                const row = lines.currentIndex
                if (row < 0 || kind === 0)
                    return
                let item = list.itemAtIndex(row)
                if (!item) {
                    list.positionViewAtIndex(row, ListView.Center)
                    item = list.itemAtIndex(row)
                    if (!item)
                        return
                }
                const target = lines.anchoredContentY(item.y - list.originY, item.height, list.height,
                                                      list.contentHeight) + list.originY
                glide.stop()
                if (kind === 2) {
                    glide.to = target
                    glide.start()
                } else {
                    list.contentY = target
                }
            }
            Connections {
                target: lines
                function onCurrentIndexChanged(previous) {
                    list.follow(lines.scrollFor(previous, lines.currentIndex, list.hovering))
                }
                function onCountChanged() { settle.restart() }
            }
            Timer { id: settle; interval: 0; onTriggered: list.follow(1) }
            Component.onCompleted: settle.restart()

            delegate: Column {
                id: entry
                required property int index
                required property string time
                required property string primary
                required property string secondary
                required property bool active
                required property bool selected
                required property int speaker
                required property string speakerCustomName
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                spacing: 2
                SpeakerHeader {
                    visible: entry.speaker >= 0
                    height: visible ? implicitHeight : 0
                    speaker: Math.max(0, entry.speaker)
                    customName: entry.speakerCustomName
                    isLarge: column.isStage
                    onRename: (name) => lines.renameSpeaker(entry.speaker, name)
                }
                StudioTranscriptLine {
                    objectName: "studioLine" + entry.index
                    width: entry.width
                    height: implicitHeight
                    time: entry.time
                    primary: entry.primary
                    secondary: entry.secondary
                    active: entry.active
                    selected: entry.selected
                    large: column.isStage
                    onClicked: (extend) => lines.select(entry.index, extend)
                }
            }
        }
        // The stage's lines fade out at the top and bottom edges.
        Rectangle {
            visible: column.isStage && list.visible
            width: parent.width
            height: parent.height * 0.05
            gradient: Gradient {
                GradientStop { position: 0; color: Darkroom.base }
                GradientStop { position: 1; color: Qt.rgba(Darkroom.base.r, Darkroom.base.g, Darkroom.base.b, 0) }
            }
        }
        Rectangle {
            visible: column.isStage && list.visible
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.height * 0.10
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(Darkroom.base.r, Darkroom.base.g, Darkroom.base.b, 0) }
                GradientStop { position: 1; color: Darkroom.base }
            }
        }

        // Side column without lines.
        Column {
            objectName: "transcriptEmptyState"
            visible: !column.isStage && vm.content !== TranscriptColumnModel.Lines
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: 24; rightMargin: 24 }
            spacing: 8

            // Recognition under way.
            Rectangle {
                objectName: "recognitionProgress"
                visible: vm.content === TranscriptColumnModel.Progress
                anchors.horizontalCenter: parent.horizontalCenter
                width: 140
                height: 4
                radius: 2
                color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.12)
                opacity: vm.progressOpacity
                Rectangle {
                    width: parent.width * vm.progress
                    height: parent.height
                    radius: 2
                    color: Darkroom.amber
                }
            }
            IconImage {
                visible: vm.content === TranscriptColumnModel.Failure || vm.content === TranscriptColumnModel.Prompt
                anchors.horizontalCenter: parent.horizontalCenter
                source: Icons.source(vm.content === TranscriptColumnModel.Failure ? "exclamationmark.triangle"
                                                                                 : "captions.bubble")
                readonly property int side: vm.content === TranscriptColumnModel.Failure ? 18 : 22
                sourceSize.width: side
                sourceSize.height: side
                color: vm.content === TranscriptColumnModel.Failure ? Darkroom.coral : Darkroom.textFaint
            }
            Text {
                objectName: "transcriptEmptyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: vm.content === TranscriptColumnModel.Progress ? qsTranslate("Studio", "正在识别字幕…")
                    : vm.content === TranscriptColumnModel.Failure ? qsTranslate("Studio", "没能识别字幕")
                    : qsTranslate("Studio", "还没有字幕")
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Text {
                objectName: "transcriptEmptyDetail"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: vm.content === TranscriptColumnModel.Progress ? qsTranslate("Studio", "识别好的句子会陆续出现在这里")
                    : vm.content === TranscriptColumnModel.Failure ? vm.failureTitle
                    : qsTranslate("Studio", "识别后点一句就能跳过去，选几句就能建片段")
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                color: Darkroom.textTertiary
            }
            Item { width: 1; height: 4; visible: vm.content !== TranscriptColumnModel.Progress }
            AmberButton {
                objectName: "retryRecognition"
                visible: vm.content === TranscriptColumnModel.Failure
                anchors.horizontalCenter: parent.horizontalCenter
                buttonHeight: 32
                symbol: "arrow.clockwise"
                text: qsTranslate("Studio", "重试")
                onClicked: vm.retry()
            }
            StudioRecognizeButton {
                objectName: "promptRecognize"
                visible: vm.content === TranscriptColumnModel.Prompt
                anchors.horizontalCenter: parent.horizontalCenter
                player: column.player
                pipeline: column.pipeline
                settings: column.settings
                models: column.models
                router: column.router
            }
            Text {
                visible: vm.content === TranscriptColumnModel.Prompt
                width: parent.width
                topPadding: 4
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTranslate("Studio", "也可以直接用 I / O 打入点和出点")
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                color: Darkroom.textFaint
            }
        }

        // Stage without lines.
        Column {
            objectName: "stageEmptyState"
            visible: column.isStage && vm.content !== TranscriptColumnModel.Lines
            anchors.centerIn: parent
            spacing: 24
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 288
                height: 162
                radius: 10
                color: Darkroom.raised
                clip: true
                RisoAudioCover {
                    anchors.fill: parent
                    seed: vm.filmTitle
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.06)
                }
            }
            Row {
                objectName: "stageRecognizing"
                visible: vm.content === TranscriptColumnModel.StageWorking
                anchors.horizontalCenter: parent.horizontalCenter
                height: 32
                spacing: 6
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    source: Icons.source("waveform")
                    sourceSize.width: 12
                    sourceSize.height: 12
                    color: Darkroom.amber
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTranslate("Studio", "正在识别")
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Darkroom.amber
                }
                Text {
                    objectName: "stagePercent"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: vm.percent !== ""
                    text: vm.percent
                    font.family: Darkroom.monoFontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Darkroom.amber
                }
            }
            StudioRecognizeButton {
                objectName: "stageRecognize"
                visible: vm.content === TranscriptColumnModel.StageRecognize
                anchors.horizontalCenter: parent.horizontalCenter
                player: column.player
                pipeline: column.pipeline
                settings: column.settings
                models: column.models
                router: column.router
            }
        }
    }

    // The make-clip bar: side form at the foot of the column, stage form floating over the lines.
    Rectangle {
        id: sideBar
        objectName: "makeClipBar"
        visible: vm.showsMakeClip
        anchors.bottom: parent.bottom
        x: column.isStage ? Math.max(20, (column.width - Math.min(column.width - 40, 640)) / 2) : 0
        anchors.bottomMargin: column.isStage ? 12 : 0
        width: column.isStage ? Math.min(column.width - 40, 640) : column.width
        height: 56
        radius: column.isStage ? 12 : 0
        color: Darkroom.raised
        border.width: column.isStage ? 1 : 0
        border.color: Darkroom.hairline
        Rectangle {
            visible: !column.isStage
            width: parent.width
            height: 1
            color: Darkroom.hairline
        }
        Column {
            anchors { left: parent.left; leftMargin: 14; right: makeClip.left; rightMargin: 8
                      verticalCenter: parent.verticalCenter }
            spacing: 2
            Text {
                objectName: "makeClipTitle"
                width: parent.width
                elide: Text.ElideRight
                text: vm.makeClipTitle
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Text {
                objectName: "makeClipRange"
                width: parent.width
                elide: Text.ElideRight
                text: vm.makeClipRange
                font.family: Darkroom.monoFontFamily
                font.pixelSize: 11
                color: Darkroom.textSecondary
            }
        }
        AmberButton {
            id: makeClip
            objectName: "makeClipButton"
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            buttonHeight: 32
            symbol: "scissors"
            text: qsTranslate("Studio", "建片段")
            ToolTip.visible: hovered
            ToolTip.text: qsTranslate("Studio", "把选中的部分建成片段 (Ctrl+B)")
            onClicked: vm.makeClip()
        }
    }

    Rectangle {
        visible: !column.isStage
        anchors.right: parent.right
        width: 1
        height: column.height
        color: Darkroom.hairline
    }
}
