pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The local models part of the assistant pane: this computer's facts, the installed models, the
// recommended ones with their download control, and a download of any model by name.
SettingsForm {
    id: form
    objectName: "modelsSettings"

    property alias modelRows: modelRows

    ModelRows { id: modelRows; model: SettingsState }
    Component.onCompleted: modelRows.refresh()

    function tint(colour, alpha) { return Qt.rgba(colour.r, colour.g, colour.b, alpha) }

    component Caption: Note { size: Theme.caption }
    component Badge: Rectangle {
        id: badge
        property alias text: label.text
        property color fill
        property string help
        implicitWidth: label.implicitWidth + 12
        implicitHeight: label.implicitHeight + 4
        radius: height / 2
        color: fill
        Text {
            id: label
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption2
            color: Theme.text
        }
        HoverHandler { id: badgeHover }
        ToolTip.visible: badge.help !== "" && badgeHover.hovered
        ToolTip.text: badge.help
        ToolTip.delay: 500
    }

    FormSection {
        header: SettingsWords.thisComputer
        Repeater {
            model: modelRows.machineRows
            RowLayout {
                id: machineRow
                required property var modelData
                Layout.fillWidth: true
                Text {
                    text: machineRow.modelData.label
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    text: machineRow.modelData.value
                    textFormat: Text.PlainText
                    elide: Text.ElideLeft
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.secondaryText
                }
            }
        }
        Note {
            text: SettingsWords.fitNote
        }
    }

    FormSection {
        header: SettingsWords.installedModels
        Note {
            objectName: "installedEmpty"
            visible: ModelsState.ollamaModels.length === 0
            text: modelRows.noInstalledModels(ModelsState.ollamaRunning)
        }
        Repeater {
            model: ModelsState.ollamaModels
            ColumnLayout {
                id: installed
                required property string modelData
                readonly property var about: {
                    ModelsState.ollamaModels
                    return modelRows.describe(modelData)
                }
                objectName: "installedModel-" + modelData
                Layout.fillWidth: true
                Layout.topMargin: 3
                Layout.bottomMargin: 3
                spacing: 4
                HoverHandler { id: rowHover }
                ToolTip.visible: rowHover.hovered && installed.about.note !== "" && !nameHover.hovered
                ToolTip.text: installed.about.note
                ToolTip.delay: 800

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: {
                            ModelsState.ollamaModels
                            return modelRows.installedTitle(installed.modelData)
                        }
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.monoFont
                        font.pixelSize: Theme.callout
                        color: Theme.text
                    }
                    Badge {
                        visible: installed.about.isTested
                        text: SettingsWords.tested
                        fill: form.tint(Theme.green, 0.2)
                    }
                }
                ColumnLayout {
                    visible: installed.about.accuracyStars > 0
                    spacing: 2
                    RowLayout {
                        spacing: 8
                        Text {
                            Layout.preferredWidth: 58
                            text: SettingsWords.accuracy
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            color: Theme.secondaryText
                        }
                        Stars { value: installed.about.accuracyStars; rows: modelRows }
                    }
                    RowLayout {
                        spacing: 8
                        Text {
                            Layout.preferredWidth: 58
                            text: SettingsWords.speed
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            color: Theme.secondaryText
                        }
                        Stars { value: installed.about.speedStars; rows: modelRows }
                    }
                    Note {
                        visible: !installed.about.isTested
                        size: Theme.caption2
                        text: SettingsWords.estimatedStars
                    }
                }
                Caption {
                    visible: installed.about.suits !== ""
                    text: modelRows.suitsLine(installed.about.suits)
                }
                Flow {
                    Layout.fillWidth: true
                    visible: installed.about.flags.length > 0
                    spacing: 6
                    Repeater {
                        model: installed.about.flags
                        Badge {
                            required property var modelData
                            text: modelData.label
                            help: modelData.explanation
                            fill: modelData.communityModified ? form.tint(Theme.orange, 0.25)
                                                              : form.tint(Theme.secondaryText, 0.15)
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    HoverHandler { id: nameHover }
                    ToolTip.visible: nameHover.hovered
                    ToolTip.text: SettingsWords.labelHelp
                    ToolTip.delay: 800
                    Text {
                        text: SettingsWords.labelField
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                    TextField {
                        objectName: "label-" + installed.modelData
                        Layout.fillWidth: true
                        font.pixelSize: Theme.callout
                        placeholderText: installed.about.label
                        Accessible.name: modelRows.labelFieldName(installed.modelData)
                        // Read once: the field then holds what the user types, stored on every edit.
                        Component.onCompleted: text = modelRows.labelOf(installed.modelData)
                        onTextEdited: modelRows.setLabel(installed.modelData, text)
                    }
                }
            }
        }
    }

    FormSection {
        header: SettingsWords.recommended
        Repeater {
            model: modelRows.recommendations
            ColumnLayout {
                id: suggestion
                required property var modelData
                objectName: "recommended-" + modelData.name
                Layout.fillWidth: true
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                spacing: 3
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        text: suggestion.modelData.name
                        textFormat: Text.PlainText
                        font.family: Theme.monoFont
                        font.pixelSize: Theme.callout
                        color: Theme.text
                    }
                    Text {
                        text: suggestion.modelData.size
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                    Item { Layout.fillWidth: true }
                    DownloadControl {
                        name: suggestion.modelData.name
                        allowed: suggestion.modelData.allowed
                        rows: modelRows
                    }
                }
                Caption { text: suggestion.modelData.purpose }
                Text {
                    text: suggestion.modelData.fitText
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: suggestion.modelData.fit === "comfortable" ? Theme.green
                         : suggestion.modelData.fit === "tight" ? Theme.orange : Theme.red
                }
            }
        }
        Caption {
            text: SettingsWords.sizesNote
        }
    }

    FormSection {
        header: SettingsWords.addByName
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TextField {
                id: newName
                objectName: "newModelName"
                Layout.fillWidth: true
                placeholderText: SettingsWords.modelNamePlaceholder
                Accessible.name: SettingsWords.modelName
            }
            Button {
                objectName: "downloadByName"
                text: SettingsWords.download
                enabled: modelRows.isValidName(newName.text)
                onClicked: {
                    modelRows.download(newName.text)
                    newName.text = ""
                }
            }
        }
        Caption {
            text: SettingsWords.whereModelsComeFrom
        }
    }
}
