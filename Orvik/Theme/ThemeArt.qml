import QtQuick
import Orvik

// The theme family's decoration; the minimalist family has none.
Loader {
    sourceComponent: {
        switch (Theme.family) {
        case "standard": return mountain
        case "gothic": return gothic
        case "cyberpunk": return grid
        case "terminal": return scanline
        default: return null
        }
    }
    Component { id: mountain; MountainArt { sunRise: 1; seam: 1 } }
    Component { id: gothic; GothicArt {} }
    Component { id: grid; GridArt {} }
    Component { id: scanline; ScanlineArt {} }
}
