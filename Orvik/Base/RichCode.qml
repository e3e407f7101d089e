import QtQuick
import Orvik

// A code block of rendered Markdown: its verbatim text, scrolled sideways when wider than the column.
RichBlock {
    id: code
    width: box.width
    height: box.height
    Rectangle {
        id: box
        objectName: "codeBlock"
        width: code.fitted(codeText.implicitWidth)
        height: codeText.implicitHeight
        radius: 6
        color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.18 * 0.6)
        Flickable {
            anchors.fill: parent
            contentWidth: codeText.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            TextEdit {
                id: codeText
                objectName: "codeText"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.NoWrap
                padding: 8
                text: code.block.code
                font.family: Theme.monoFont
                font.pixelSize: Theme.callout
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.readOnly: true
                Accessible.selectableText: true
                selectionColor: Theme.selection
                selectedTextColor: Theme.text
            }
        }
    }
}
