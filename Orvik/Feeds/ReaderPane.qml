pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Feeds

// The reader pane: the selected article as plain text (its title, feed and date, what can be done with it,
// its summary in the reading size, and the ways to read it on the web), or, with none selected, the
// invitation to pick one. Nothing inside the article is loaded.
Item {
    id: pane
    required property FeedReaderView view

    ScrollView {
        id: scroller
        objectName: "readerArticle"
        visible: pane.view.hasArticle
        anchors.fill: parent
        contentWidth: availableWidth

        Column {
            x: 24
            y: 38
            width: scroller.availableWidth - 48
            spacing: 12
            bottomPadding: 24

            TextEdit {
                objectName: "readerTitle"
                width: parent.width
                text: pane.view.articleTitle
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: Theme.titleFont
                font.weight: Theme.titleWeight
                font.pixelSize: 26
                color: Theme.text
                selectionColor: Theme.selection
                selectedTextColor: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "readerMeta"
                width: parent.width
                text: pane.view.articleMeta
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
            Flow {
                width: parent.width
                spacing: 8
                LabelButton {
                    objectName: "readerReadLaterButton"
                    bordered: true
                    symbol: pane.view.articleReadLater ? "bookmark.fill" : "bookmark"
                    text: pane.view.articleReadLater ? FeedWords.removeReadLater : FeedWords.readLater
                    onClicked: pane.view.toggleReadLater(pane.view.articleKey)
                }
                SplitButton {
                    objectName: "readerSave"
                    text: FeedWords.saveToLibrary
                    symbol: "tray.and.arrow.down"
                    help: FeedWords.saveHelp
                    arrowHelp: FeedWords.chooseSectionName
                    enabled: pane.view.sections.count > 0 && !pane.view.busy
                    onClicked: pane.view.saveAuto(pane.view.articleKey)
                    menu: FittedMenu {
                        MenuLead { text: FeedWords.chooseSection }
                        Repeater {
                            model: pane.view.sections
                            delegate: PlainMenuItem {
                                required property string key
                                required property string name
                                objectName: "readerSection_" + name
                                text: name
                                onTriggered: pane.view.saveTo(pane.view.articleKey, key)
                            }
                        }
                    }
                }
                LabelButton {
                    objectName: "readerReadButton"
                    bordered: true
                    symbol: "circle"
                    text: pane.view.articleRead ? FeedWords.markUnread : FeedWords.markRead
                    onClicked: pane.view.toggleRead(pane.view.articleKey)
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.hairline
            }
            TextEdit {
                id: readerText
                objectName: "readerText"
                width: Math.min(parent.width, 640)
                text: pane.view.articleText
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: Theme.readingFont
                font.pixelSize: Theme.readingSize
                color: Theme.text
                selectionColor: Theme.selection
                selectedTextColor: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                LineSpacing {
                    objectName: "readerLineSpacing"
                    document: readerText.textDocument
                    spacing: 0.22 * Theme.readingSize
                }
            }
            Row {
                spacing: 8
                LabelButton {
                    objectName: "readerOpenButton"
                    bordered: true
                    text: FeedWords.openInBrowser
                    onClicked: pane.view.openInBrowser(pane.view.articleKey)
                }
                LabelButton {
                    objectName: "readerCopyLinkButton"
                    bordered: true
                    text: FeedWords.copyLink
                    onClicked: pane.view.copyLink(pane.view.articleKey)
                }
            }
            Text {
                width: parent.width
                text: FeedWords.plainNote
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption2
                color: Theme.secondaryText
            }
        }
    }

    Column {
        objectName: "readerInvitation"
        visible: !pane.view.hasArticle
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "dot.radiowaves.up.forward"
            size: 30
            color: Theme.secondaryText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: FeedWords.rssReader
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font.family: Theme.titleFont
            font.weight: Theme.titleWeight
            font.pixelSize: 24
            color: Theme.text
        }
        Text {
            width: parent.width
            text: FeedWords.pickArticle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
    }
}
