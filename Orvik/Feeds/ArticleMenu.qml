pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Feeds

// An article's menu, one for the whole list: its read and read-later marks, saving it into the Library (where the Library's model
// puts it, or into a section chosen here), opening it, and copying its link or title.
FittedMenu {
    id: menu
    required property FeedReaderView view
    property string key
    property bool unread: false
    property bool readLater: false

    // Opens the menu under `row` for its article.
    function openFor(row: ArticleRow) {
        key = row.key
        unread = row.unread
        readLater = row.readLater
        popup(row, 12, row.height)
    }

    PlainMenuItem {
        objectName: "articleReadItem"
        text: menu.unread ? FeedWords.markAsRead : FeedWords.markAsUnread
        onTriggered: menu.view.toggleRead(menu.key)
    }
    PlainMenuItem {
        objectName: "articleReadLaterItem"
        text: menu.readLater ? FeedWords.removeReadLater : FeedWords.readLater
        onTriggered: menu.view.toggleReadLater(menu.key)
    }
    MenuSeparator {}
    PlainMenuItem {
        objectName: "articleSaveAutoItem"
        text: FeedWords.saveAuto
        enabled: menu.view.sections.count > 0
        onTriggered: menu.view.saveAuto(menu.key)
    }
    FittedMenu {
        id: sectionMenu
        objectName: "articleSaveToSectionMenu"
        title: FeedWords.saveToSection
        enabled: menu.view.sections.count > 0
        Repeater {
            model: menu.view.sections
            delegate: PlainMenuItem {
                required property string key
                required property string name
                objectName: "articleSection_" + name
                text: name
                onTriggered: menu.view.saveTo(menu.key, key)
            }
        }
    }
    MenuSeparator {}
    PlainMenuItem {
        objectName: "articleOpenItem"
        text: FeedWords.openInBrowser
        onTriggered: menu.view.openInBrowser(menu.key)
    }
    PlainMenuItem {
        objectName: "articleCopyLinkItem"
        text: FeedWords.copyLink
        onTriggered: menu.view.copyLink(menu.key)
    }
    PlainMenuItem {
        objectName: "articleCopyTitleItem"
        text: FeedWords.copyTitle
        onTriggered: menu.view.copyTitle(menu.key)
    }
}
