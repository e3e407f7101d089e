pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Chat

// The capsule that chooses who answers: the provider on the left and, past a thin line, its model: typed
// for a cloud provider, picked from the installed models of the local server, or the server's status with
// "Retry" while it lists none.
Control {
    id: capsule
    // Whether the keyboard has gone back to no one or to something holding this capsule, as when the
    // control that had it disappears.
    function keysFellBack() {
        const holder = Window.activeFocusItem
        if (!holder) return true
        for (let item = capsule; item; item = item.parent)
            if (item === holder) return true
        return false
    }
    required property ChatHeaderView header

    objectName: "modelCapsule"
    enabled: capsule.header.canChooseModel
    leftPadding: 6
    rightPadding: 6
    topPadding: 3
    bottomPadding: 3

    background: Rectangle {
        radius: 9
        color: Theme.card
        border.color: Theme.hairline
        border.width: 1
    }

    contentItem: RowLayout {
        spacing: 0

        PlainComboBox {
            id: providerPicker
            objectName: "providerPicker"
            Accessible.name: ChatWords.provider
            model: capsule.header.providers
            textRole: "name"
            valueRole: "id"
            currentIndex: capsule.header.providerIndex
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            // As wide as the longest kind's name in the font of the moment (a theme family may change it),
            // and elided should the capsule ever get less.
            implicitContentWidthPolicy: ComboBox.ContentItemImplicitWidth
            FontMetrics {
                id: pickerMetrics
                font: providerPicker.font
            }
            readonly property real widestName: {
                void pickerMetrics.font  // measured again in a new font
                let widest = 0
                for (const kind of capsule.header.providers)
                    widest = Math.max(widest, pickerMetrics.advanceWidth(kind.name))
                return Math.ceil(widest)
            }
            contentItem: Item {
                implicitWidth: providerPicker.widestName + pickerLabel.leftPadding + pickerLabel.rightPadding
                implicitHeight: pickerLabel.implicitHeight
                Text {
                    id: pickerLabel
                    objectName: "providerPickerLabel"
                    anchors.fill: parent
                    leftPadding: 12
                    rightPadding: 1
                    text: providerPicker.displayText
                    textFormat: Text.PlainText
                    font: providerPicker.font
                    color: Theme.text
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
            flat: true
            onActivated: index => capsule.header.chooseProvider(valueAt(index))
        }

        Rectangle {
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            Layout.preferredWidth: 1
            Layout.preferredHeight: 20
            color: Theme.hairline
        }

        TextField {
            id: modelName
            objectName: "modelNameField"
            visible: capsule.header.modelField === "text"
            Layout.maximumWidth: 150
            Layout.preferredWidth: 150
            placeholderText: ChatWords.modelName
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.text
            placeholderTextColor: Theme.secondaryText
            Accessible.name: ChatWords.modelName
            background: Item {}
            // Typing sets the model in force at once, so the field always shows it.
            text: capsule.header.currentModel
            onTextEdited: capsule.header.typeModel(text)
        }

        ToolButton {
            id: localMenuButton
            objectName: "localModelMenu"
            visible: capsule.header.modelField === "menu"
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            Accessible.name: capsule.header.modelLabel.name
            // Under the button: the header sits at the top of the window, where a tooltip above it would
            // cover the menu bar.
            ToolTip {
                id: localModelHelp
                objectName: "localModelHelp"
                parent: localMenuButton
                y: localMenuButton.height + 4
                margins: 8
                visible: localMenuButton.hovered && !localMenu.shown
                delay: 600
                text: capsule.header.modelHelp
                // The style's label would read markup in the model's name.
                contentItem: Text {
                    text: localModelHelp.text
                    textFormat: Text.PlainText
                    font: localModelHelp.font
                    wrapMode: Text.Wrap
                    color: localModelHelp.palette.toolTipText
                }
            }
            contentItem: Row {
                spacing: 8
                Text {
                    visible: capsule.header.modelLabel.rated
                    text: capsule.header.modelLabel.accuracy
                    textFormat: Text.PlainText
                    font: localMenuButton.font
                    color: Theme.text
                }
                Text {
                    visible: capsule.header.modelLabel.rated
                    text: capsule.header.modelLabel.speed
                    textFormat: Text.PlainText
                    font: localMenuButton.font
                    color: Theme.text
                }
                Text {
                    visible: !capsule.header.modelLabel.rated
                    text: capsule.header.modelLabel.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: localMenuButton.font
                    color: Theme.text
                }
            }
            background: Rectangle {
                radius: 6
                color: localMenuButton.hovered ? Theme.selection : "transparent"
                border.color: localMenuButton.visualFocus ? Theme.accent : "transparent"
            }
            onClicked: (localMenu.make() as Menu).popup(localMenuButton, 0, localMenuButton.height)

            // Made the first time it opens.
            MadeOnDemand {
                id: localMenu
                host: localMenuButton
                FittedMenu {
                    id: localModels
                    objectName: "localModels"
                    Instantiator {
                        model: capsule.header.localModels
                        delegate: PlainMenuItem {
                            required property localModelItem modelData
                            objectName: "localModel"
                            text: modelData.title
                            font.bold: modelData.bold
                            onTriggered: capsule.header.chooseModel(modelData.name)
                        }
                        onObjectAdded: (index, object) => localModels.insertItem(index, object)
                        onObjectRemoved: (index, object) => localModels.removeItem(object)
                    }
                }
            }
        }

        Row {
            visible: capsule.header.modelField === "status"
            spacing: 6
            Text {
                objectName: "localStatus"
                anchors.verticalCenter: parent.verticalCenter
                text: capsule.header.localStatus
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.secondaryText
            }
            Button {
                id: retry
                objectName: "retryLocal"
                // Whether the keys were here when it was last pressed.
                property bool heldKeys: false
                text: ChatWords.retry
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                padding: 3
                leftPadding: 8
                rightPadding: 8
                background: Rectangle {
                    implicitHeight: 20
                    radius: 5
                    color: retry.down ? Theme.selection : Theme.background
                    border.color: retry.visualFocus ? Theme.accent : Theme.edge
                }
                onClicked: {
                    heldKeys = activeFocus
                    capsule.header.retry()
                }
            }
            // An answer from the server hides this row with Retry; keys that were on Retry stay in the
            // capsule rather than with no one.
            onVisibleChanged: {
                if (!visible && retry.heldKeys && (retry.activeFocus || capsule.keysFellBack()))
                    providerPicker.forceActiveFocus(Qt.TabFocusReason)
                retry.heldKeys = false
            }
        }
    }
}
