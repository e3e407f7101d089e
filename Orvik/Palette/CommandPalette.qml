pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Palette

// The command palette: the search field, the rows that match it under their section names, and the footer
// that says what is searched. The keys: typing filters, Up and Down move the highlight, Return runs the
// highlighted row, Ctrl+1 to Ctrl+9 run the first nine rows, Escape closes. A click runs a row.
FocusScope {
    id: palette
    // How tall the window lets the panel be, centred 80 pixels above the middle when there is room.
    property real room: 620

    implicitWidth: 580
    implicitHeight: panel.implicitHeight

    // The palette as it opens: an empty field with the keys, the first row highlighted.
    function opened() {
        view.start()
        field.forceActiveFocus()
    }

    PaletteView {
        id: view
        objectName: "paletteView"
        model: PaletteState
    }

    // A soft shadow below the card.
    Repeater {
        model: 3
        Rectangle {
            required property int index
            x: -(index + 1) * 4
            y: 10 - (index + 1) * 2
            width: panel.width + (index + 1) * 8
            height: panel.height + (index + 1) * 6
            radius: 14 + (index + 1) * 4
            color: "black"
            opacity: 0.1 - index * 0.03
        }
    }

    Rectangle {
        id: panel
        width: palette.width
        implicitHeight: content.implicitHeight
        radius: 14
        color: Theme.card
        border.color: Theme.hairline
        clip: true

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 14
                spacing: 10
                Icon {
                    name: "magnifyingglass"
                    color: Theme.secondaryText
                }
                TextField {
                    id: field
                    objectName: "paletteField"
                    Layout.fillWidth: true
                    focus: true
                    padding: 0
                    background: null
                    placeholderText: PaletteWords.searchPlaceholder
                    placeholderTextColor: Theme.secondaryText
                    color: Theme.text
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.text
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.title3
                    text: view.query
                    onTextEdited: view.query = text
                    Accessible.name: PaletteWords.searchField
                    Keys.onUpPressed: view.move(-1)
                    Keys.onDownPressed: view.move(1)
                    Keys.onReturnPressed: view.runHighlighted()
                    Keys.onEnterPressed: view.runHighlighted()
                    Keys.onEscapePressed: view.close()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.hairline
            }

            ListView {
                id: list
                objectName: "paletteList"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 380,
                                                 Math.max(120, palette.room - 14 * 2 - 30 - 32))
                visible: count > 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: view.rows
                currentIndex: view.highlighted
                highlightFollowsCurrentItem: false
                keyNavigationEnabled: false
                activeFocusOnTab: false
                Accessible.role: Accessible.List
                Accessible.name: PaletteWords.results
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
                delegate: PaletteRow {
                    id: paletteRow
                    highlighted: paletteRow.index === view.highlighted
                    onActivated: view.runRow(paletteRow.index)
                }
            }

            Text {
                objectName: "paletteEmpty"
                Accessible.role: Accessible.StaticText
                Layout.fillWidth: true
                visible: view.emptyText !== ""
                padding: 14
                text: view.emptyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.secondaryText
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.hairline
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 5
                Layout.bottomMargin: 5
                Layout.maximumWidth: palette.width - 28
                spacing: 6
                Text {
                    objectName: "paletteFooter"
                    Accessible.role: Accessible.StaticText
                    Layout.fillWidth: true
                    text: view.footer
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption2
                    color: Theme.secondaryText
                }
                Button {
                    id: checkIndex
                    objectName: "paletteCheckIndex"
                    flat: true
                    padding: 2
                    text: PaletteWords.checkIndex
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption2
                    contentItem: Text {
                        text: checkIndex.text
                        textFormat: Text.PlainText
                        font.family: checkIndex.font.family
                        font.pixelSize: checkIndex.font.pixelSize
                        font.underline: checkIndex.hovered || checkIndex.visualFocus
                        color: Theme.accent
                    }
                    background: Item { FocusRing { shown: checkIndex.visualFocus } }
                    Keys.onReturnPressed: clicked()
                    Keys.onEscapePressed: view.close()
                    onClicked: view.checkIndex()
                }
            }
        }
    }

    // While the palette shows, wherever the keys are: Escape closes it and Ctrl+1 to Ctrl+9 run the rows.
    Shortcut {
        sequence: "Escape"
        enabled: PaletteState.shown
        onActivated: view.close()
    }
    Instantiator {
        model: 9
        delegate: Shortcut {
            required property int index
            sequence: "Ctrl+" + (index + 1)
            enabled: PaletteState.shown
            onActivated: view.runNumber(index + 1)
        }
    }
}
