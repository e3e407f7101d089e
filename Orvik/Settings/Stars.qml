import QtQuick
import Orvik
import Orvik.Settings

// Five stars in a row showing `value` (0 to 5 in halves): full, half or empty by position.
Row {
    id: stars
    required property real value
    required property ModelRows rows
    spacing: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: rows.starsName(value)

    Repeater {
        model: stars.rows.stars(stars.value)
        Item {
            id: star
            required property string modelData
            width: empty.implicitWidth
            height: empty.implicitHeight
            Text {
                id: empty
                text: SettingsWords.starEmpty
                textFormat: Text.PlainText
                font.pixelSize: Theme.caption
                color: Theme.orange
            }
            // A full star over the empty one, cut to half its width for a half star.
            Item {
                clip: true
                visible: star.modelData !== "star"
                width: star.modelData === "star.fill" ? parent.width : parent.width / 2
                height: parent.height
                Text {
                    text: SettingsWords.starFull
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.caption
                    color: Theme.orange
                }
            }
        }
    }
}
