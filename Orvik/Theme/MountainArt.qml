import QtQuick
import Orvik

// The standard family's picture in the theme's colours: a sun behind three ridges with bands of mist, and a
// gold seam. The launch intro animates sunRise and seam from 0 to 1.
MountainPicture {
    id: art
    readonly property color gold: Qt.rgba(201 / 255, 162 / 255, 75 / 255, 1)
    readonly property bool dark: Theme.isDark

    sunColour: Theme.faded(art.gold, art.dark ? 0.16 : 0.28)
    farColour: Theme.faded(Theme.text, art.dark ? 0.07 : 0.10)
    middleColour: Theme.faded(Theme.text, art.dark ? 0.11 : 0.17)
    nearColour: Theme.faded(Theme.text, art.dark ? 0.17 : 0.26)
    mistColour: Theme.faded(Theme.sidebar, 0.75)
    seamColour: Theme.faded(art.gold, art.dark ? 0.6 : 0.85)
}
