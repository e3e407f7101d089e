import QtQuick
import Orvik

// The theme family's decoration; the minimalist family has none. `rise` (0 to 1) is how far the mountain's
// sun has risen and its seam been drawn; the launch intro animates it.
Loader {
    id: art
    property real rise: 1
    sourceComponent: {
        switch (Theme.family) {
        case "standard": return mountain
        case "gothic": return gothic
        case "cyberpunk": return grid
        case "terminal": return scanline
        default: return null
        }
    }
    // The mountain reads the rise through the loader that holds it: a component cannot name this file's ids
    // cleanly, and Qt 6.4's Loader cannot make one bound to them.
    Component { id: mountain; MountainArt { sunRise: (parent as ThemeArt)?.rise ?? 1; seam: sunRise } }
    Component { id: gothic; GothicArt {} }
    Component { id: grid; GridArt {} }
    Component { id: scanline; ScanlineArt {} }
}
