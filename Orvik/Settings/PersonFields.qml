import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// One made-up person of a people pane: the name, with the address beside it unless told not to, over the
// description the model plays the person from, which grows from two to four lines with what is typed.
// Each keystroke is sent at once (`renamed`, `described`). A plain column: its height is always what its
// two rows take, so the next person starts below.
Column {
    id: row
    // The prefix of the fields' object names ("person": personName_0, personAbout_0).
    required property string kind
    required property int index
    required property string name
    required property string about
    required property string address
    // Whether the address shows beside the name (a friend's handle does not).
    property bool showsAddress: true
    signal renamed(string name)
    signal described(string about)

    Layout.fillWidth: true
    spacing: 4

    RowLayout {
        width: row.width
        spacing: 8
        TextField {
            objectName: row.kind + "Name_" + row.index
            Layout.fillWidth: true
            text: row.name
            placeholderText: SettingsWords.personName
            selectByMouse: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            Accessible.name: SettingsWords.personName
            onTextEdited: row.renamed(text)
        }
        Text {
            visible: row.showsAddress
            text: row.address
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
    }
    PlainTextArea {
        id: aboutField
        objectName: row.kind + "About_" + row.index
        width: row.width
        // Two to four lines; it grows with what is typed.
        readonly property real lineHeight: font.pixelSize * 1.3
        height: Math.min(Math.max(implicitHeight, 2 * lineHeight + topPadding + bottomPadding),
                         4 * lineHeight + topPadding + bottomPadding)
        text: row.about
        placeholderText: SettingsWords.personAbout
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.text
        Accessible.name: SettingsWords.personAbout
        onTextChanged: if (activeFocus && text !== row.about) row.described(text)
        background: Rectangle {
            radius: 5
            color: Theme.background
            border.color: aboutField.activeFocus ? Theme.accent : Theme.edge
        }
    }
}
