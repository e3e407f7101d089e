import QtQuick
import Orvik

// A block's inline text: the HTML fragment of the safe renderer, in the reading font, selectable. A page
// link opens its Library page and every other link is refused (ChatPage.openLink).
TextEdit {
    id: inline
    property string html
    property QtObject chat
    readonly property real lineSpacing: Theme.readingSize * 0.22
    objectName: "inlineText"
    readOnly: true
    selectByMouse: true
    persistentSelection: false
    // Named with its enumeration: to the linter, `TextEdit.RichText` reads as this module's RichText type.
    textFormat: TextEdit.TextFormat.RichText
    wrapMode: TextEdit.Wrap
    text: "<p style=\"margin:0; line-height:" + lineSpacing + "px; -qt-line-height-type:line-distance\">" + html + "</p>"
    font.family: Theme.readingFont
    font.pixelSize: Theme.readingSize
    color: Theme.text
    selectionColor: Theme.selection
    selectedTextColor: Theme.text
    // A screen reader reads the text as plain words; a block that is a heading, list item or cell says so
    // through its own role.
    Accessible.role: Accessible.StaticText
    Accessible.name: inline.length >= 0 ? inline.getText(0, inline.length) : ""
    Accessible.readOnly: true
    Accessible.selectableText: true
    onLinkActivated: (link) => inline.chat.openLink(link)
    HoverHandler { cursorShape: inline.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor }
}
