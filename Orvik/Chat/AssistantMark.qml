import QtQuick
import Orvik
import Orvik.Chat

// The assistant's mark beside its answers and progress rows: a leaf on an accent circle, 28 × 28.
Rectangle {
    width: 28
    height: 28
    radius: 14
    color: Theme.accent
    Icon {
        anchors.centerIn: parent
        name: "leaf.fill"
        size: 14
        color: Theme.accentText
    }
}
