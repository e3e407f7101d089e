import QtQuick
import Orvik
import Orvik.Main

// The page of the chosen place. The pages are not built yet: each shows its place's name.
Rectangle {
    id: pageArea
    required property string page

    color: Theme.background
    clip: true

    readonly property var titles: ({
        chats: MainWords.orvikAI, wiki: MainWords.library,
        friends: MainWords.friends, browser: MainWords.browser, mail: MainWords.mail,
        notes: MainWords.notes, calendar: MainWords.calendar
    })

    Text {
        objectName: "pageTitle"
        anchors.centerIn: parent
        text: pageArea.titles[pageArea.page] || ""
        textFormat: Text.PlainText
        font.family: Theme.titleFont
        font.weight: Theme.titleWeight
        font.pixelSize: Theme.largeTitle
        color: Theme.secondaryText
    }
}
