import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.Mail

// The practice mailbox: a notice strip over three columns, the folders and people, the folder's mails,
// and the open mail's thread. Everyone in it is made up; a model on this computer answers for them.
Rectangle {
    id: page
    objectName: "mailPage"
    color: Theme.background
    clip: true

    readonly property MailPageView view: MailPageView { model: MailState }
    // Too narrow for three columns: the open mail takes the list's place, and choosing a folder brings the
    // list back.
    readonly property bool narrow: width < 760

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "mailNoticeStrip"
            Layout.fillWidth: true
            implicitHeight: strip.implicitHeight + 16
            color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.6)
            RowLayout {
                id: strip
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 8
                Icon { name: "testtube.2"; color: Theme.accent; size: Theme.callout }
                Text {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 300
                    text: MailWords.notice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
                Text {
                    objectName: "mailNotice"
                    visible: page.view.notice !== ""
                    Layout.fillWidth: true
                    Layout.preferredWidth: 300
                    text: page.view.notice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.warning
                    Accessible.role: Accessible.AlertMessage
                }
                IconButton {
                    objectName: "mailNoticeDismiss"
                    visible: page.view.notice !== ""
                    symbol: "xmark"
                    help: MailWords.dismiss
                    onClicked: page.view.dismissNotice()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            MailFolderList {
                Layout.fillWidth: false
                Layout.preferredWidth: page.narrow ? 150 : 190
                Layout.fillHeight: true
                Layout.margins: 10
                Layout.topMargin: 16
                view: page.view
            }
            Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: Theme.hairline }
            // The list gives way to the reader in a narrow window.
            MailList {
                visible: !page.narrow || !page.view.reading
                Layout.fillWidth: page.narrow
                Layout.preferredWidth: page.narrow ? -1 : Math.max(220, Math.min(300, page.width - 210 - 420))
                Layout.fillHeight: true
                view: page.view
            }
            Rectangle {
                visible: !page.narrow
                Layout.fillHeight: true
                implicitWidth: 1
                color: Theme.hairline
            }
            MailReader {
                visible: !page.narrow || page.view.reading
                Layout.fillWidth: true
                Layout.fillHeight: true
                view: page.view
                shortcutsOn: !page.view.composing
            }
        }
    }

    ComposeSheet { view: page.view }
}
