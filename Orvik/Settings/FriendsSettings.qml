pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The friends pane: what the practice friends are, the user's @ name, the friends themselves (each edit
// saved at once), and starting every chat and friend over after a confirmation.
SettingsForm {
    id: form
    objectName: "friendsSettings"

    FriendsPaneView { id: friends; model: SettingsState }

    FormSection {
        header: SettingsWords.friendsHeader
        Note { text: SettingsWords.friendsNote }
        TextField {
            objectName: "myHandle"
            Layout.fillWidth: true
            text: friends.myHandle
            placeholderText: SettingsWords.myHandle
            selectByMouse: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            Accessible.name: SettingsWords.myHandle
            onTextEdited: friends.myHandle = text
        }
        Note {
            objectName: "handleRefusal"
            visible: text !== ""
            text: friends.handleRefusal
            size: Theme.caption
            color: Theme.warning
        }
    }

    FormSection {
        header: SettingsWords.friendsListHeader
        Repeater {
            model: friends.people
            PersonFields {
                id: friendRow
                kind: "friend"
                showsAddress: false
                onRenamed: name => friends.rename(friendRow.index, name)
                onDescribed: about => friends.describe(friendRow.index, about)
            }
        }
        DialogButton {
            objectName: "addFriend"
            text: SettingsWords.addFriend
            onClicked: friends.add()
        }
    }

    StartOverSection {
        name: "startFriendsOver"
        buttonText: SettingsWords.startFriendsOver
        question: SettingsWords.startFriendsOverQuestion
        onConfirmed: friends.startOver()
    }
}
