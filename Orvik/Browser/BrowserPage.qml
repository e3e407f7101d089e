import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Browser

// The browser page: the toolbar, the progress line, the banner while there is a notice, and the web page
// with the start card over it while no page is open. The page is made once and kept while other places
// show, so its history and loading go on; the controller behind it lives for the whole run.
Rectangle {
    id: page
    objectName: "browserPage"
    // Raised each time the browser place is opened; the caret goes to the address field.
    property int focusToken: 0
    color: Theme.background
    clip: true

    BrowserPageView {
        id: browser
        objectName: "browserPageView"
        themeDark: Theme.isDark
        model: BrowserState
        // A field the user types in is never overwritten.
        onAddressShown: address => {
            if (!field.activeFocus) field.text = address
        }
    }

    function takeKeys() {
        field.forceActiveFocus()
    }
    onFocusTokenChanged: {
        // Dropped first, so the field takes the keys again even when it has them.
        field.focus = false
        Qt.callLater(page.takeKeys)
    }
    onVisibleChanged: if (visible) Qt.callLater(page.takeKeys)
    Component.onCompleted: Qt.callLater(page.takeKeys)

    Column {
        anchors.fill: parent

        Row {
            id: toolbar
            objectName: "browserToolbar"
            x: 14
            topPadding: 14
            bottomPadding: 8
            width: parent.width - 28
            spacing: 10

            IconButton {
                objectName: "browserBack"
                anchors.verticalCenter: address.verticalCenter
                symbol: "chevron.left"
                help: BrowserWords.back
                enabled: browser.controller !== null && browser.controller.canGoBack
                onClicked: browser.controller.goBack()
            }
            IconButton {
                objectName: "browserForward"
                anchors.verticalCenter: address.verticalCenter
                symbol: "chevron.right"
                help: BrowserWords.forward
                enabled: browser.controller !== null && browser.controller.canGoForward
                onClicked: browser.controller.goForward()
            }
            IconButton {
                objectName: "browserReload"
                readonly property bool stops: browser.controller !== null && browser.controller.isLoading
                anchors.verticalCenter: address.verticalCenter
                symbol: stops ? "xmark" : "arrow.clockwise"
                help: stops ? BrowserWords.stop : BrowserWords.reload
                enabled: browser.canReload
                onClicked: browser.reloadOrStop()
            }
            Rectangle {
                id: address
                objectName: "browserAddress"
                width: toolbar.width - x - 3 * 10 - copyLink.width - savePage.width - openOutside.width
                height: field.implicitHeight + 12
                radius: height / 2
                color: Theme.card
                border.width: 1
                border.color: field.activeFocus ? Theme.accent : Theme.hairline
                ToolTip.visible: addressHover.hovered && browser.addressHelp !== ""
                ToolTip.text: browser.addressHelp
                ToolTip.delay: 600
                HoverHandler { id: addressHover }

                Icon {
                    id: addressIcon
                    objectName: "browserAddressIcon"
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: browser.secure ? "lock.fill" : "magnifyingglass"
                    size: Theme.caption2
                    color: Theme.text
                }
                TextField {
                    id: field
                    objectName: "browserAddressField"
                    x: addressIcon.x + addressIcon.width + 6
                    width: parent.width - x - 12
                    anchors.verticalCenter: parent.verticalCenter
                    padding: 0
                    placeholderText: browser.placeholder
                    placeholderTextColor: Theme.secondaryText
                    Accessible.name: BrowserWords.address
                    Accessible.description: browser.addressHelp
                    selectByMouse: true
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.text
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.text
                    background: Item {}
                    // The text goes as typed; the controller decides between an address and a search.
                    onAccepted: if (browser.controller !== null) browser.controller.submit(text)
                }
            }
            IconButton {
                id: copyLink
                objectName: "browserCopyLink"
                anchors.verticalCenter: address.verticalCenter
                symbol: "link"
                help: BrowserWords.copyLink
                enabled: browser.hasAddress
                onClicked: browser.copyCleanLink()
            }
            LabelButton {
                id: savePage
                objectName: "browserSavePage"
                anchors.verticalCenter: address.verticalCenter
                symbol: "tray.and.arrow.down"
                text: BrowserWords.savePage
                help: BrowserWords.savePageHelp
                // The words go where the field would get too narrow.
                compact: page.width < 620
                enabled: browser.canSave
                onClicked: browser.save()
            }
            IconButton {
                id: openOutside
                objectName: "browserOpenOutside"
                anchors.verticalCenter: address.verticalCenter
                symbol: "arrow.up.right.square"
                help: BrowserWords.openOutside
                enabled: browser.hasAddress
                onClicked: browser.openOutside()
            }
        }

        // The progress line: the load's progress while loading, a hairline otherwise.
        Rectangle {
            objectName: "browserProgress"
            readonly property bool loading: browser.controller !== null && browser.controller.isLoading
            width: parent.width
            height: loading ? 2 : 1
            color: loading ? "transparent" : Theme.hairline
            Rectangle {
                visible: parent.loading
                width: parent.width * (browser.controller !== null ? browser.controller.progress : 0)
                height: parent.height
                color: Theme.accent
            }
        }

        Rectangle {
            objectName: "browserBanner"
            visible: browser.notice !== ""
            width: parent.width
            height: visible ? bannerRow.height + 16 : 0
            color: Theme.card
            Row {
                id: bannerRow
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 8
                Icon {
                    name: "info.circle.fill"
                    size: Theme.caption
                    color: Theme.accent
                }
                TextEdit {
                    objectName: "browserNotice"
                    width: parent.width - x - closeNotice.width - 8
                    text: browser.notice
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.text
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                IconButton {
                    id: closeNotice
                    objectName: "browserCloseNotice"
                    symbol: "xmark"
                    symbolSize: Theme.caption
                    help: BrowserWords.closeNotice
                    onClicked: browser.closeNotice()
                }
            }
        }

        Item {
            id: pageArea
            width: parent.width
            height: parent.height - y

            // One web view per generation of the controller: new settings bring a new profile, and the
            // engine takes a profile only before its view's first page. The view's file, and with it the
            // engine's module, loads only where the engine runs (a controller with a profile).
            Loader {
                id: viewLoader
                objectName: "browserViewLoader"
                anchors.fill: parent
                readonly property bool engine: browser.controller !== null && browser.controller.profile !== null
                function makeView() {
                    viewLoader.setSource("")
                    if (viewLoader.engine)
                        viewLoader.setSource(Qt.resolvedUrl("BrowserWebView.qml"), { controller: browser.controller })
                }
                Component.onCompleted: makeView()
                onEngineChanged: makeView()
                Connections {
                    target: browser.controller
                    function onGenerationChanged() { viewLoader.makeView() }
                }
            }

            Rectangle {
                objectName: "browserStartCard"
                anchors.fill: parent
                visible: browser.startShown
                color: Theme.background
                Column {
                    anchors.centerIn: parent
                    width: Math.min(460, parent.width - 40)
                    spacing: 10
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "safari"
                        size: 34
                        color: Theme.secondaryText
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: BrowserWords.startTitle
                        textFormat: Text.PlainText
                        font.family: Theme.titleFont
                        font.weight: Theme.titleWeight
                        font.pixelSize: 26
                        color: Theme.text
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: BrowserWords.startText
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.callout
                        color: Theme.secondaryText
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: BrowserWords.startNote
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                }
            }
        }
    }
}
