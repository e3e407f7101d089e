import QtQuick
import QtQuick.Controls
import Orvik

// A window of the app: its background, font, the keyboard rules of its sheets and the palette its standard controls (menus, combo boxes,
// fields, plain buttons) draw with, all from the theme.
ApplicationWindow {
    color: Theme.background
    font.family: Theme.uiFont
    font.pixelSize: Theme.body

    palette.window: Theme.background
    palette.windowText: Theme.text
    palette.base: Theme.background
    palette.alternateBase: Theme.card
    palette.text: Theme.text
    palette.placeholderText: Theme.secondaryText
    palette.button: Theme.panel
    palette.buttonText: Theme.text
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.accentText
    palette.light: Theme.card
    palette.midlight: Theme.hairline
    palette.mid: Theme.hairline
    palette.dark: Theme.secondaryText
    palette.shadow: Theme.hairline
    palette.brightText: Theme.text

    // Sheets keep the keyboard while they are open and give it back when they close.
    ModalFocus {}

    // Every item's attached tooltip is one shared per engine, drawn by the style's Text, which would read
    // markup in a tip that names something from outside (a model, a file): it draws plain text instead.
    Item {
        Component.onCompleted: ToolTip.toolTip.contentItem.textFormat = Text.PlainText
    }
}
