import QtQuick
import QtQuick.Controls
import Orvik

// The small grey line that opens a menu and says what its items do; it is never chosen.
MenuItem {
    id: lead
    enabled: false
    contentItem: Text {
        text: lead.text
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
    }
}
