import QtQuick
import QtQuick.Controls
import QtTest
import Orvik
import Orvik.Friends
import OrvikTest

// The friends page as the user works it: the filters and their lists, a topic unfolded and folded, the
// composer with the mouse and the keyboard, and the messages scrolled to the newest.
TestCase {
    id: testCase
    name: "FriendsPage"
    when: windowShown

    Component {
        id: pageWindow
        Window {
            property alias page: thePage
            width: 1000
            height: 700
            FriendsPage {
                id: thePage
                anchors.fill: parent
            }
        }
    }

    function init() {
        FriendsSupport.reset()
    }

    // A fresh page in a window of its own, active so that it takes the keys.
    function open() {
        const window = createTemporaryObject(pageWindow, testCase)
        verify(window !== null)
        window.show()
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
        return window.page
    }

    // What the list under the filters shows: one "<kind>:<label>" per row, chat rows under a topic indented.
    function listed(page) {
        const list = findChild(page, "friendsRows")
        list.forceLayout()
        const shown = []
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (row.objectName === "friendsChatRow") shown.push((row.indented ? "  " : "") + row.text)
            else if (row.objectName === "friendsTopicRow") shown.push(row.text)
            else if (row.objectName === "friendsMentionRow") shown.push("mention:" + row.title)
            else shown.push("empty:" + row.text)
        }
        return shown
    }
    function typeText(text) {
        for (const c of text) keyClick(c)
    }
    function rowNamed(page, label) {
        const list = findChild(page, "friendsRows")
        list.forceLayout()
        for (let i = 0; i < list.count; ++i)
            if (list.itemAtIndex(i).text === label) return list.itemAtIndex(i)
        return null
    }

    function test_filters() {
        const page = open()
        compare(listed(page), ["Ned", "Vera", "Maud", "Rosa"])
        mouseClick(findChild(page, "friendsFilterMentions"))
        compare(listed(page), ["mention:Vera"])
        mouseClick(findChild(page, "friendsFilterTopics"))
        compare(listed(page), ["#cycling", "#money", "#weekend plans"])
        // A mention opens its chat and leaves the filter where it was.
        mouseClick(findChild(page, "friendsFilterMentions"))
        compare(listed(page), ["mention:Vera"])
        mouseClick(findChild(page, "friendsRows").itemAtIndex(0))
        compare(findChild(page, "friendsChatName").text, "Vera")
        verify(findChild(page, "friendsFilterMentions").highlighted)
    }

    function test_keyboard() {
        const page = open()
        findChild(page, "friendsFilterPeople").forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(findChild(page, "friendsFilterTopics").activeFocus)
        keyClick(Qt.Key_Space)
        compare(listed(page), ["#cycling", "#money", "#weekend plans"])
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        verify(rowNamed(page, "#cycling").activeFocus)
        keyClick(Qt.Key_Space)
        compare(listed(page), ["#cycling", "  Ned", "#money", "#weekend plans"])
        keyClick(Qt.Key_Tab)
        verify(rowNamed(page, "Ned").activeFocus)
        keyClick(Qt.Key_Space)
        compare(findChild(page, "friendsChatName").text, "Ned")
    }

    function test_topicUnfolding() {
        const page = open()
        mouseClick(findChild(page, "friendsFilterTopics"))
        mouseClick(rowNamed(page, "#weekend plans"))
        compare(listed(page), ["#cycling", "#money", "#weekend plans", "  Ned"])
        mouseClick(rowNamed(page, "#money"))
        compare(listed(page), ["#cycling", "#money", "  Vera", "#weekend plans"])
        mouseClick(rowNamed(page, "#money"))
        compare(listed(page), ["#cycling", "#money", "#weekend plans"])
        mouseClick(rowNamed(page, "#cycling"))
        mouseClick(findChild(page, "friendsFilterTopics"))
        compare(listed(page), ["#cycling", "#money", "#weekend plans"])
    }

    function test_composer() {
        const page = open()
        verify(findChild(page, "friendsPlaceholder").visible)
        mouseClick(rowNamed(page, "Rosa"))
        verify(!findChild(page, "friendsPlaceholder").visible)
        const field = findChild(page, "friendsDraft")
        const send = findChild(page, "friendsSend")
        compare(field.placeholderText, "Message Rosa")
        mouseClick(field)
        verify(!send.enabled)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Space)
        verify(!send.enabled)
        // Return still takes the blank draft away, sending nothing.
        keyClick(Qt.Key_Return)
        compare(field.text, "")
        compare(FriendsSupport.messageCount(3), 0)

        typeText("Hi Rosa")
        verify(send.enabled)
        keyClick(Qt.Key_Return)
        compare(field.text, "")
        compare(FriendsSupport.lastText(3), "Hi Rosa")

        typeText("Bread")
        mouseClick(send)
        compare(field.text, "")
        compare(FriendsSupport.lastText(3), "Bread")
        compare(FriendsSupport.messageCount(3), 2)
    }

    // Whether the bubble of message `index` is wholly inside the message area.
    function shows(messages, index) {
        const bubble = messages.itemAtIndex(index)
        return bubble !== null && bubble.y >= messages.contentY
               && bubble.y + bubble.height <= messages.contentY + messages.height
    }

    function test_scrollsToTheNewestAndShowsWhoIsTyping() {
        FriendsSupport.post(0, 40)
        FriendsSupport.select(0)
        const page = open()
        const messages = findChild(page, "friendsMessages")
        tryVerify(() => messages.count === 41)
        // Shown first as it is: no scroll.
        verify(messages.atYBeginning)
        FriendsSupport.post(0, 1)
        tryVerify(() => shows(messages, 41))

        // The typing line follows the messages while the friend writes.
        FriendsSupport.setTyping(0, true)
        tryVerify(() => messages.count === 43)
        messages.positionViewAtEnd()
        const typing = messages.itemAtIndex(42)
        verify(typing.typing)
        compare(findChild(typing, "friendsTyping").visible, true)
        compare(typing.text, "Ned is typing\u2026")
        FriendsSupport.setTyping(0, false)
        tryVerify(() => messages.count === 42)
    }
}
