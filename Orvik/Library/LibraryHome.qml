pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Library

// The Library's home, shown while no page is open: the counts and a legend, the link graph of the whole
// Library with its zoom buttons and the caption of the dot under the pointer, and the pages changed last.
// Its zoom, pan and hover start fresh each time it is shown.
Item {
    id: home

    LibraryHomeView {
        id: view
        model: LibraryState
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 18
            Layout.bottomMargin: 10
            spacing: 4
            Text {
                text: ReaderWords.library
                textFormat: Text.PlainText
                font.family: Theme.titleFont
                font.weight: Theme.titleWeight
                font.pixelSize: 28
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "libraryCounts"
                Layout.fillWidth: true
                text: view.counts
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.secondaryText
            }
            Text {
                Layout.fillWidth: true
                text: LibraryHomeWords.legend
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
        }

        Item {
            id: area
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            GraphCanvas {
                id: canvas
                objectName: "libraryGraph"
                anchors.fill: parent
                model: LibraryState
                fillColor: Theme.background
                textColour: Theme.text
                lineColour: Theme.secondaryText
                linkColour: Theme.accent
                dark: Theme.isDark
                fontFamily: Theme.uiFont
                captionSize: Theme.caption
                smallCaptionSize: Theme.caption2
                Accessible.role: Accessible.Graphic
                Accessible.name: accessibleName

                DragHandler {
                    target: null
                    dragThreshold: 3
                    onTranslationChanged: if (active) canvas.dragTo(Qt.point(translation.x, translation.y))
                    onActiveChanged: if (!active) canvas.endDrag()
                }
                PinchHandler {
                    target: null
                    onActiveScaleChanged: if (active) canvas.pinchTo(activeScale)
                    onActiveChanged: if (!active) canvas.endPinch()
                }
                TapHandler {
                    dragThreshold: 3
                    onTapped: eventPoint => canvas.click(eventPoint.position)
                }
                HoverHandler {
                    onPointChanged: if (hovered) canvas.hoverAt(point.position)
                    onHoveredChanged: if (!hovered) canvas.leave()
                }
                // Ctrl and the wheel zoom too, a notch at a time.
                WheelHandler {
                    acceptedModifiers: Qt.ControlModifier
                    target: null
                    onWheel: event => canvas.wheelZoom(event.angleDelta.y / 120)
                }
            }

            Row {
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 10
                spacing: 6
                Repeater {
                    model: [
                        {name: "zoomInButton", symbol: "plus.magnifyingglass", help: LibraryHomeWords.zoomIn},
                        {name: "zoomOutButton", symbol: "minus.magnifyingglass", help: LibraryHomeWords.zoomOut},
                        {name: "fitButton", symbol: "arrow.up.left.and.down.right.magnifyingglass",
                         help: LibraryHomeWords.fit}
                    ]
                    IconButton {
                        id: zoomButton
                        required property var modelData
                        required property int index
                        objectName: modelData.name
                        symbol: modelData.symbol
                        help: modelData.help
                        tint: Theme.text
                        padding: 5
                        onClicked: index === 0 ? canvas.zoomIn() : index === 1 ? canvas.zoomOut() : canvas.fit()
                        background: Rectangle {
                            radius: 5
                            color: Theme.card
                            border.width: zoomButton.visualFocus ? 1.5 : 1
                            border.color: zoomButton.visualFocus ? Theme.accent : Theme.edge
                        }
                    }
                }
            }

            Rectangle {
                objectName: "graphCaption"
                visible: canvas.caption.length > 0
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 10
                width: Math.min(captionText.implicitWidth + 16, parent.width - 20)
                height: captionText.implicitHeight + 8
                radius: 6
                color: Theme.card
                border.color: Theme.hairline
                Text {
                    id: captionText
                    objectName: "graphCaptionText"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    verticalAlignment: Text.AlignVCenter
                    text: canvas.caption
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.text
                }
            }
        }

        ColumnLayout {
            objectName: "recentPages"
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 4
            visible: view.recent.length > 0
            Text {
                text: LibraryHomeWords.recentlyChanged
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
                color: Theme.secondaryText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: view.recent
                ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "recentPage"
                    Layout.fillWidth: true
                    implicitHeight: 26
                    padding: 2
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: modelData.title
                    onClicked: view.open(index)
                    Keys.onReturnPressed: view.open(index)
                    Keys.onEnterPressed: view.open(index)
                    contentItem: RowLayout {
                        spacing: 8
                        Icon {
                            name: "doc.text"
                            size: 14
                            color: Theme.secondaryText
                        }
                        Text {
                            objectName: "recentTitle"
                            Layout.maximumWidth: row.availableWidth * 0.6
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.body
                            color: Theme.text
                        }
                        Text {
                            Layout.maximumWidth: row.availableWidth * 0.25
                            text: row.modelData.section
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            color: Theme.secondaryText
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            text: row.modelData.date
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            color: Theme.secondaryText
                        }
                    }
                    background: Rectangle {
                        radius: 4
                        color: row.hovered ? Theme.selection : "transparent"
                        border.color: row.visualFocus ? Theme.accent : "transparent"
                    }
                }
            }
        }
    }
}
