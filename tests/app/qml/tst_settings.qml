import QtQuick
import QtQuick.Controls
import QtTest
import Orvik
import Orvik.Settings
import Orvik.Main
import OrvikTest

// The settings window as the user works it: tabs, the assistant's parts, API keys, downloads, the model
// name rule, the hide-list editor, the send history, and the appearance, network and calendar panes with
// the main window they change.
TestCase {
    id: testCase
    name: "SettingsWindow"
    when: windowShown

    Component { id: settingsWindow; SettingsView {} }

    property var window: null

    function init() {
        Support.reset()
    }

    function cleanup() {
        window = null
    }

    // A fresh settings window, active so that it takes the keys, showing the pane `title` and, in the
    // assistant pane, the part `part`.
    function open(title, part) {
        window = createTemporaryObject(settingsWindow, testCase)
        verify(window !== null)
        window.show()
        window.requestActivate()
        tryCompare(window, "active", true)
        window.showPane(title)
        if (part !== undefined) click("segment-" + part)
        waitForRendering(window.contentItem)
    }

    // Scrolls the settings form that holds `item` so that the item is inside the window, then clicks it.
    function tap(item) {
        scrollTo(item)
        mouseClick(item)
    }
    function scrollTo(item) {
        let form = item.parent
        while (form && form.contentY === undefined) form = form.parent
        if (form) {
            const at = item.mapToItem(form.contentItem, 0, 0)
            form.contentY = Math.max(0, Math.min(at.y - 40, form.contentHeight - form.height))
        }
    }

    // Clicks the item `name` and lets a pane it replaces go away.
    function click(name) {
        tap(find(name))
        wait(20)
    }

    function find(name) {
        const found = findChild(window.contentItem, name)
        verify(found !== null, "no item " + name)
        return found
    }

    // ---- The window ----

    function test_tabsAreTheTwelvePanesInOrder() {
        open("Appearance")
        compare(window.width, 960)
        compare(window.height, 720)
        const titles = ["Appearance", "Orvik AI", "Library", "Privacy", "Browser", "RSS Reader", "Notes", "Mail",
                        "Friends", "Network", "Calendar", "Shortcuts"]
        const tabs = find("settingsTabs")
        compare(tabs.count, 12)
        for (let i = 0; i < titles.length; ++i)
            compare(tabs.itemAt(i).text, titles[i])
        click("tab-Library")
        verify(find("librarySettings").visible)
        click("tab-Orvik AI")
        compare(find("orvikAISettings").part, "Models")
        for (const [title, pane] of [["Appearance", "appearanceSettings"], ["Network", "networkSettings"],
                                     ["Calendar", "calendarSettings"], ["Shortcuts", "shortcutsSettings"],
                                     ["RSS Reader", "rssSettings"], ["Notes", "notesSettings"],
                                     ["Mail", "mailSettings"], ["Friends", "friendsSettings"],
                                     ["Browser", "browserSettings"]]) {
            click("tab-" + title)
            verify(findChild(window.contentItem, pane) !== null, pane)
        }
    }

    // On a scaled screen the window is given less than its width: the tabs keep their words whole and the
    // row scrolls so that the chosen tab is in view.
    function test_aNarrowWindowScrollsTheTabsToTheChosenOneWithoutCuttingWords() {
        open("Appearance")
        window.minimumWidth = 600
        window.maximumWidth = 720
        window.width = 720
        const tabs = find("settingsTabs")
        tryCompare(tabs, "width", 720)
        for (let i = 0; i < tabs.count; ++i)
            verify(tabs.itemAt(i).width >= tabs.itemAt(i).implicitWidth, tabs.itemAt(i).text)
        for (const index of [tabs.count - 1, 0]) {
            tabs.currentIndex = index
            const tab = tabs.itemAt(index)
            tryVerify(() => {
                const x = tab.mapToItem(tabs, 0, 0).x
                return x >= 0 && x + tab.width <= tabs.width
            }, 2000, tab.text + " in view")
        }
    }

    function test_assistantPartsAreInOrderAndLeavingAPartDropsWhatItHeld() {
        open("Orvik AI")
        compare(find("segment-Models").x < find("segment-API keys").x, true)
        compare(find("segment-API keys").x < find("segment-Voice").x, true)
        verify(findChild(window.contentItem, "modelsSettings") !== null)
        click("segment-API keys")
        const field = find("keyField-openai")
        field.text = "sk-typed-not-saved"
        click("segment-Voice")
        verify(findChild(window.contentItem, "voiceSettings") !== null)
        click("segment-API keys")
        compare(find("keyField-openai").text, "")
        compare(Support.storedKey("openai"), "")
    }

    // ---- RSS Reader and Notes ----

    // Each pane's sidebar switch hides exactly its own place, the appearance pane's list follows, and the
    // stored set holds it.
    function test_aPanesSidebarSwitchHidesOnlyItsPlace_data() {
        return [
            { tag: "RSS Reader", pane: "RSS Reader", toggle: "showRSS", place: "rss" },
            { tag: "Notes", pane: "Notes", toggle: "showNotes", place: "notes" }
        ]
    }
    function test_aPanesSidebarSwitchHidesOnlyItsPlace(data) {
        open(data.pane)
        const toggle = find(data.toggle)
        verify(toggle.checked)
        tap(toggle)
        verify(!toggle.checked)
        compare(Support.storedSetting("hiddenTabs"), [data.place])
        click("tab-Appearance")
        for (const tab of ["orvikAI", "search", "mail", "rss", "notes"])
            compare(find("placeShown-" + tab).checked, tab !== data.place, tab)
    }

    function test_theReadersOrderIsChosenAndStored() {
        open("RSS Reader")
        compare(findChild(find("feedCount"), "value").text, "0")
        const sort = find("feedSort")
        compare(sort.currentText, "Newest first")
        sort.currentIndex = 4
        sort.activated(4)
        compare(sort.currentText, "Title A to Z")
        compare(Support.storedSetting("feedSort"), "titleAZ")
        sort.currentIndex = 0
        sort.activated(0)
        compare(Support.storedSetting("feedSort"), "newest")
    }

    // Plain files can be chosen for new notes before any folder is: the choice is stored, without a word.
    function test_newNotesCanBeKeptAsPlainFilesBeforeAFolderIsChosen() {
        open("Notes")
        compare(findChild(find("noteCount"), "value").text, "0")
        compare(find("notesFolderName").text, "None chosen")
        compare(find("chooseNotesFolder").text, "Choose\u2026")
        const storage = find("noteStorage")
        compare(storage.currentText, "Encrypted in Orvik")
        storage.currentIndex = 1
        storage.activated(1)
        compare(storage.currentText, "Plain Markdown file")
        compare(Support.storedSetting("defaultNoteStorage"), "plainFile")
        storage.currentIndex = 0
        storage.activated(0)
        compare(Support.storedSetting("defaultNoteStorage"), "encrypted")
    }

    // ---- Mail ----

    function test_mailPeopleAreAddedAndRenamedInPlace() {
        open("Mail")
        compare(find("mailModel").currentText, "Same as the Library\u2019s local model")
        compare(find("mailModel").count, 1)
        compare(find("personName_0").text, "Ned Farrow")
        click("addPerson")
        click("addPerson")
        compare(Support.mailPeople().slice(4), ["New person 5", "New person 6"])
        compare(find("personName_5").text, "New person 6")

        const field = find("personName_1")
        const before = Support.mailPeople()
        tap(field)
        field.selectAll()
        keyClick(Qt.Key_Delete)
        keyClick("z")
        verify(field.activeFocus)
        const names = Support.mailPeople()
        compare(names[1], "z")
        compare(names.filter((name, i) => i !== 1), before.filter((name, i) => i !== 1))
    }

    // Starting over asks first: cancelled, nothing changes; confirmed, the starting people come back.
    function test_startingTheMailboxOverAsksFirst_data() {
        return [
            { tag: "cancelled", answer: "startMailOverCancel", people: 5 },
            { tag: "confirmed", answer: "startMailOverConfirm", people: 4 }
        ]
    }
    function test_startingTheMailboxOverAsksFirst(data) {
        open("Mail")
        click("addPerson")
        click("startMailOver")
        // The dialog lives in the window's overlay, above the content.
        const answer = findChild(window.contentItem.parent, data.answer)
        verify(answer !== null)
        tryCompare(answer, "visible", true)
        compare(Support.mailPeople().length, 5)
        mouseClick(answer)
        tryCompare(answer, "visible", false)
        compare(Support.mailPeople().length, data.people)
        compare(Support.mailPeople()[0], "Ned Farrow")
    }

    // ---- Voice ----

    function test_theVoicePartChoosesNamesAndHearsAVoice() {
        open("Orvik AI", "Voice")
        const picker = find("voicePicker")
        compare(picker.count, 3)
        compare(picker.currentIndex, 0)
        compare(picker.currentText, "Best on this computer (English (America) \u00B7 US English, Standard)")
        picker.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(Support.storedSetting("spokenVoiceID"), "English (Great Britain)")

        const label = find("voiceLabel")
        compare(label.placeholderText, "English (Great Britain) \u00B7 British English, Standard")
        tap(label)
        for (const key of ["S", "a", "m", Qt.Key_Space, "B"])
            keyClick(key)
        compare(Support.voiceLabel("English (Great Britain)"), "Sam B")
        compare(picker.currentText, "Sam B (English (Great Britain))")
        verify(label.activeFocus)

        click("hearIt")
        compare(Support.said(), ["Hello, I\u2019m Orvik.", "This is how I sound.", "Is this speed comfortable for you?"])

        picker.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        compare(Support.storedSetting("spokenVoiceID"), undefined)
        compare(label.text, "")
    }

    // Only the standard voices: the notice says so, and every voice worth installing reads "Not installed"
    // until the speech service lists it, seen when the part is made again.
    function test_theVoicesWorthInstallingAreMarkedOnceListed() {
        open("Orvik AI", "Voice")
        verify(find("onlyStandardVoices").visible)
        verify(!find("suggestions").visible)
        click("worthDownloading")
        verify(find("suggestions").visible)
        compare(find("suggestionState_1").text, "Not installed")
        Support.installVoice("kal_diphone")
        click("segment-Models")
        click("segment-Voice")
        click("worthDownloading")
        compare(find("suggestionState_1").text, "Installed")
        verify(!find("onlyStandardVoices").visible)
        compare(find("voicePicker").count, 4)
    }

    // The wake phrase's settings are stored as they are set, each on its own: the pickers work while
    // listening is off.
    function test_theWakePhraseSettingsAreStored() {
        open("Orvik AI", "Voice")
        verify(find("wakeNote").text.indexOf("basic English") >= 0)
        const wakeAction = find("wakeAction")
        verify(wakeAction.enabled)
        wakeAction.currentIndex = 1
        wakeAction.activated(1)
        compare(Support.storedSetting("wakeAction"), "dictation")
        const surface = find("voiceSurface")
        surface.currentIndex = 1
        surface.activated(1)
        compare(Support.storedSetting("voiceSurface"), "window")
        tap(find("wakeWordEnabled"))
        compare(Support.storedSetting("wakeWordEnabled"), true)
    }

    // ---- Browser ----

    // The switches and pickers change the browser's settings; the sentence about fraudulent sites is there.
    function test_theBrowserSettingsReachTheBrowser() {
        open("Browser")
        verify(find("browserNote").text.indexOf("no warning about fraudulent sites") >= 0)
        verify(!find("easyListNotice").visible)
        tap(find("easyListCredit"))
        verify(find("easyListNotice").visible && find("easyListNotice").text.indexOf("EasyList") >= 0)
        tap(find("rememberSignIns"))
        tap(find("javaScript"))
        const engine = find("searchEngine")
        engine.currentIndex = 2
        engine.activated(2)
        tryVerify(() => Support.browserSetting("rememberSignIns") === true && Support.browserSetting("javaScript") === false
                  && Support.browserSetting("searchEngine") === "brave")
        verify(!find("browsingDataCleared").visible)
        tap(find("clearBrowsingData"))
        tryVerify(() => find("browsingDataCleared").visible && find("clearBrowsingData").enabled)
        tap(find("rememberSignIns"))
        tap(find("javaScript"))
        engine.currentIndex = 0
        engine.activated(0)
        tryVerify(() => Support.browserSetting("rememberSignIns") === false && Support.browserSetting("javaScript") === true
                  && Support.browserSetting("searchEngine") === "kagi")
    }

    // ---- Friends ----

    function test_friendsAreAddedAndRenamedInPlaceAndAnEmptyHandleIsRefused() {
        FriendsSupport.reset()
        open("Friends")
        compare(find("friendName_0").text, "Ned")
        click("addFriend")
        compare(FriendsSupport.names().slice(4), ["Friend 5"])
        compare(FriendsSupport.chatCount(), 5)
        compare(find("friendName_4").text, "Friend 5")

        const field = find("friendName_1")
        tap(field)
        field.selectAll()
        keyClick(Qt.Key_Delete)
        keyClick("z")
        verify(field.activeFocus)
        compare(FriendsSupport.names(), ["Ned", "z", "Maud", "Rosa", "Friend 5"])

        const handle = find("myHandle")
        compare(handle.text, "me")
        tap(handle)
        handle.selectAll()
        keyClick(Qt.Key_Delete)
        compare(handle.text, "")
        compare(FriendsSupport.handle(), "me")
        verify(find("handleRefusal").visible)
        verify(find("handleRefusal").text.indexOf("\u201Cme\u201D") >= 0, find("handleRefusal").text)
        keyClick("s")
        compare(FriendsSupport.handle(), "s")
        verify(!find("handleRefusal").visible)
    }

    // Starting over asks first: cancelled, nothing changes; confirmed, the starting friends, chats and
    // handle come back and no chat is shown.
    function test_startingTheFriendsOverAsksFirst_data() {
        return [
            { tag: "cancelled", answer: "startFriendsOverCancel", friends: 5, handle: "sam", selected: true },
            { tag: "confirmed", answer: "startFriendsOverConfirm", friends: 4, handle: "me", selected: false }
        ]
    }
    function test_startingTheFriendsOverAsksFirst(data) {
        FriendsSupport.reset()
        FriendsSupport.select(1)
        open("Friends")
        click("addFriend")
        const handle = find("myHandle")
        tap(handle)
        handle.selectAll()
        keyClick("s")
        keyClick("a")
        keyClick("m")
        click("startFriendsOver")
        const answer = findChild(window.contentItem.parent, data.answer)
        verify(answer !== null)
        tryCompare(answer, "visible", true)
        mouseClick(answer)
        tryCompare(answer, "visible", false)
        compare(FriendsSupport.names().length, data.friends)
        compare(FriendsSupport.chatCount(), data.friends)
        compare(FriendsSupport.handle(), data.handle)
        compare(handle.text, data.handle)
        compare(FriendsSupport.hasSelection(), data.selected)
    }

    // ---- Shortcuts ----

    // The record button of the recorder `which` ("globalShortcut" or "voiceShortcut"), and what it shows.
    function recordButton(which) { return findChild(find(which), "recordShortcut") }
    function shown(which) { return recordButton(which).contentItem.text }

    function test_theSystemWideShortcutsAreRecordedFromThePaneAndTakeEffectAtOnce() {
        open("Shortcuts")
        compare(shown("globalShortcut"), "Meta+Alt+Y")
        compare(shown("voiceShortcut"), "Not set")
        const action = find("globalShortcutAction")
        verify(action.enabled)
        compare(action.currentText, "Bring Orvik to the front and start dictation")

        // Cleared: stored as none, withdrawn, and the action greyed out but kept.
        tap(findChild(find("globalShortcut"), "clearShortcut"))
        compare(shown("globalShortcut"), "Not set")
        compare(Support.storedSetting("globalShortcut"), undefined)
        compare(Support.registeredShortcut("global"), "")
        verify(!action.enabled)
        compare(Support.storedSetting("globalShortcutAction"), "dictate")

        tap(recordButton("globalShortcut"))
        keyClick(Qt.Key_K, Qt.ControlModifier)
        compare(shown("globalShortcut"), "Ctrl+K")
        compare(Support.registeredShortcut("global"), "Ctrl+K")
        verify(action.enabled)
        compare(action.currentText, "Bring Orvik to the front and start dictation")

        tap(recordButton("voiceShortcut"))
        keyClick(Qt.Key_J, Qt.ControlModifier | Qt.AltModifier)
        compare(shown("voiceShortcut"), "Alt+Ctrl+J")
        compare(JSON.parse(Support.storedSetting("voiceShortcut")).display, "Alt+Ctrl+J")
        compare(Support.registeredShortcut("voice"), "Alt+Ctrl+J")

        // The action is the stored setting, chosen from the picker.
        action.currentIndex = 0
        action.activated(0)
        compare(Support.storedSetting("globalShortcutAction"), "front")
    }

    // A combination another program holds is refused beside the recorder it was pressed in, never shown as
    // set there; the other recorder says nothing.
    function test_aHeldCombinationIsRefusedWhereItWasRecorded_data() {
        return [
            { tag: "global", which: "globalShortcut", other: "voiceShortcut", otherShows: "Not set" },
            { tag: "voice", which: "voiceShortcut", other: "globalShortcut", otherShows: "Meta+Alt+Y" }
        ]
    }
    function test_aHeldCombinationIsRefusedWhereItWasRecorded(data) {
        open("Shortcuts")
        Support.holdShortcut("Alt+Ctrl+H")
        tap(recordButton(data.which))
        keyClick(Qt.Key_H, Qt.ControlModifier | Qt.AltModifier)
        compare(shown(data.which), "Not set")
        const refusal = findChild(find(data.which), "shortcutRefusal")
        verify(refusal.visible)
        compare(refusal.text, "Another program holds Alt+Ctrl+H.")
        verify(!findChild(find(data.other), "shortcutRefusal").visible)
        compare(shown(data.other), data.otherShows)
    }

    // A key without a modifier is refused with the recorder's own hint, and recording goes on.
    function test_aPlainKeyIsRefusedWithTheRecordersHint() {
        open("Shortcuts")
        tap(recordButton("voiceShortcut"))
        const refusal = findChild(find("voiceShortcut"), "shortcutRefusal")
        // A modifier on its way to a combination is no refused key.
        keyPress(Qt.Key_Control, Qt.ControlModifier)
        keyRelease(Qt.Key_Control)
        compare(refusal.text, "")
        keyClick(Qt.Key_K)
        compare(refusal.text, "Hold Ctrl, Alt or Meta with another key, or use F13 to F20.")
        keyClick(Qt.Key_F14)
        compare(shown("voiceShortcut"), "F14")
    }

    // The keys inside the app follow one another as one list, in the table's order, without group titles.
    function test_theInAppKeysAreOneListWithoutGroupTitles() {
        open("Shortcuts")
        const rows = find("inAppShortcuts")
        const first = rows.itemAt(0), last = rows.itemAt(rows.count - 1)
        compare([first.modelData.what, first.modelData.keys], ["New conversation", "Ctrl+N"])
        compare([last.modelData.what, last.modelData.keys], ["This list", "Ctrl+/"])
        const whats = []
        for (let i = 0; i < rows.count; ++i) whats.push(rows.itemAt(i).modelData.what)
        verify(whats.indexOf("Go to") < 0 && whats.indexOf("The window") < 0)
        verify(whats.indexOf("Search") < whats.indexOf("Back to the left column"))
    }

    // ---- Keys ----

    function test_escapeAndCtrlWCloseTheWindowFromAnyControl_data() {
        return [
            { tag: "Escape from a tab", key: Qt.Key_Escape, modifiers: Qt.NoModifier, focus: "tab-Orvik AI" },
            { tag: "Escape from a key field", key: Qt.Key_Escape, modifiers: Qt.NoModifier, focus: "keyField-openai" },
            { tag: "Ctrl+W from a tab", key: Qt.Key_W, modifiers: Qt.ControlModifier, focus: "tab-Orvik AI" },
            { tag: "Ctrl+W from a key field", key: Qt.Key_W, modifiers: Qt.ControlModifier, focus: "keyField-openai" }
        ]
    }

    function test_escapeAndCtrlWCloseTheWindowFromAnyControl(data) {
        open("Orvik AI", "API keys")
        find(data.focus).forceActiveFocus(Qt.TabFocusReason)
        keyClick(data.key, data.modifiers)
        tryCompare(window, "visible", false)
    }

    Component {
        id: sheetOverWindow
        Popup { modal: true; focus: true; closePolicy: Popup.CloseOnEscape; width: 200; height: 100 }
    }

    function test_aSheetOverTheWindowTakesEscapeFirst() {
        open("Privacy")
        const sheet = createTemporaryObject(sheetOverWindow, window.contentItem)
        sheet.open()
        tryCompare(sheet, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "visible", false)
        compare(window.visible, true)
        keyClick(Qt.Key_Escape)
        tryCompare(window, "visible", false)
    }

    // ---- API keys ----

    function test_aKeyIsSavedTrimmedIntoTheKeychainAndRemovedAgain() {
        open("Orvik AI", "API keys")
        const field = find("keyField-anthropic")
        const save = find("saveKey-anthropic")
        compare(field.echoMode, TextInput.Password)
        tryCompare(find("keyField-anthropic"), "placeholderText", "Paste API key")
        compare(save.enabled, false)
        compare(find("removeKey-anthropic").visible, false)
        compare(find("savedLabel-anthropic").visible, false)
        field.text = " \t "
        compare(save.enabled, false)

        field.text = "  sk-ant-123\t"
        field.forceActiveFocus()
        keyClick(Qt.Key_Return)  // Return stores nothing
        wait(50)
        compare(Support.storedKey("anthropic"), "")
        tap(save)
        compare(field.text, "")
        tryCompare(find("savedLabel-anthropic"), "visible", true)
        compare(Support.storedKey("anthropic"), "sk-ant-123")
        compare(field.placeholderText, "Key saved. Paste a new one to replace it")
        compare(AppModel.notices.error, "")

        // Replacing: the new key takes the old one's place.
        field.text = "sk-ant-456"
        tap(save)
        tryVerify(() => Support.storedKey("anthropic") === "sk-ant-456")
        tap(find("removeKey-anthropic"))
        tryCompare(find("savedLabel-anthropic"), "visible", false)
        compare(Support.storedKey("anthropic"), "")
        compare(find("removeKey-anthropic").visible, false)
        compare(field.placeholderText, "Paste API key")
    }

    function test_aKeyStoredBeforeShowsAsSavedWithoutShowingIt() {
        Support.plantKey("openrouter", "sk-or-secret")
        open("Orvik AI", "API keys")
        tryCompare(find("savedLabel-openrouter"), "visible", true)
        compare(find("keyField-openrouter").text, "")
        compare(find("savedLabel-anthropic").visible, false)
    }

    function test_aKeychainThatCannotBeAskedSaysKeysCannotBeStoredHere() {
        Support.breakKeychain()
        open("Orvik AI", "API keys")
        for (const kind of ["anthropic", "openai", "openrouter"])
            tryCompare(find("keychainUnavailable-" + kind), "visible", true)
        const field = find("keyField-openai")
        field.text = "sk-open"
        tap(find("saveKey-openai"))
        compare(field.text, "")
        tryVerify(() => AppModel.notices.error.startsWith("Couldn’t save the key to the Keychain: "))
        compare(find("savedLabel-openai").visible, false)
        compare(find("keychainUnavailable-openai").visible, true)
    }

    function test_localServerStatusCountsItsModels() {
        Support.install(["qwen3:8b"])
        open("Orvik AI", "API keys")
        tryCompare(find("serverStatus"), "text", "Ollama is running (1 models)")
        compare(find("getOllama").visible, false)
        Support.reset()
        tap(find("refreshServer"))
        tryCompare(find("serverStatus"), "text", "Ollama isn’t running")
        compare(find("getOllama").visible, true)
    }

    // ---- Local models ----

    function test_downloadControl_data() {
        return [
            { tag: "progress", script: "progress", status: "pulling 6a07", fraction: 0.25, error: null },
            { tag: "error line", script: "errorLine", status: "Error: max retries exceeded", fraction: null,
              error: "Downloading %1: Error: max retries exceeded" },
        ]
    }

    // A running download shows its bar or spinner, the server's status and Cancel; Cancel brings Download
    // back without an error line of its own.
    function test_downloadControl(data) {
        const name = Support.firstSuggestion()
        Support.serve(data.script, [], [])
        open("Orvik AI", "Models")
        const download = find("download-" + name)
        tryCompare(download, "visible", true)
        compare(download.enabled, true)
        tap(download)
        tryCompare(find("status-" + name), "text", data.status)
        compare(find("cancel-" + name).visible, true)
        compare(download.visible, false)
        compare(find("progress-" + name).visible, data.fraction !== null)
        compare(find("spinner-" + name).visible, data.fraction === null)
        if (data.fraction !== null) compare(find("progress-" + name).value, data.fraction)
        compare(AppModel.notices.error, data.error === null ? "" : data.error.arg(name))
        tap(find("cancel-" + name))
        tryCompare(find("download-" + name), "visible", true)
        compare(find("cancel-" + name).visible, false)
        compare(AppModel.notices.error, data.error === null ? "" : data.error.arg(name))
        compare(AppModel.notices.info, "")
    }

    function test_downloadEnds_data() {
        return [
            { tag: "finished", script: "success", shows: "installed-", error: null,
              notice: "“%1” finished downloading." },
            { tag: "failed", script: "failure", shows: "download-", error: "Couldn’t download %1: ", notice: null },
        ]
    }

    // The end of a download: Installed once the refreshed list holds the model (a name without a tag is
    // listed with the tag "latest"), or Download again with the failure on the error line.
    function test_downloadEnds(data) {
        const name = Support.firstSuggestion()
        const listed = name.indexOf(":") < 0 ? name + ":latest" : name
        Support.serve(data.script, [], data.error === null ? [listed] : [])
        open("Orvik AI", "Models")
        tap(find("download-" + name))
        tryCompare(find(data.shows + name), "visible", true, 5000)
        compare(find("cancel-" + name).visible, false)
        compare(ModelsState.downloads.indexOf(name), -1)
        if (data.notice !== null) compare(AppModel.notices.info, data.notice.arg(name))
        if (data.error !== null)
            verify(AppModel.notices.error.startsWith(data.error.arg(name)))
    }

    function test_recommendationsThatDoNotFitComeLastAndCannotBeDownloaded() {
        Support.setMachine(8, 500)
        open("Orvik AI", "Models")
        const recommended = find("modelsSettings").modelRows.recommendations
        let fitting = true
        let refused = 0
        for (const r of recommended) {
            if (!r.allowed) { fitting = false; ++refused }
            compare(r.allowed, fitting, "fitting models come first: " + r.name)
            compare(find("download-" + r.name).enabled, r.allowed)
        }
        verify(refused > 0)
        Support.setMachine(64, 3)
        open("Orvik AI", "Models")
        for (const r of find("modelsSettings").modelRows.recommendations) {
            compare(r.fitText, "Not enough free disk space")
            compare(find("download-" + r.name).enabled, false)
        }
    }

    function test_modelNameRule_data() {
        return [
            { tag: "spaces around", typed: " qwen3:8b ", enabled: true },
            { tag: "hosted", typed: "hf.co/user/model-GGUF:Q4_K_M", enabled: true },
            { tag: "one character", typed: "a", enabled: false },
            { tag: "leading hyphen", typed: "-x", enabled: false },
            { tag: "two dots", typed: "qwen3..8b", enabled: false },
            { tag: "space inside", typed: "qwen 3", enabled: false },
            { tag: "empty", typed: "", enabled: false },
        ]
    }

    function test_modelNameRule(data) {
        open("Orvik AI", "Models")
        const field = find("newModelName")
        field.text = data.typed
        compare(find("downloadByName").enabled, data.enabled)
    }

    function test_downloadingByNameEmptiesTheField() {
        open("Orvik AI", "Models")
        const field = find("newModelName")
        field.text = "qwen3:8b"
        tap(find("downloadByName"))
        compare(field.text, "")
        tryCompare(AppModel.notices, "error", "Ollama isn’t running. Open the Ollama app, then try again.")
    }

    // ---- Privacy and the hide list ----

    function test_newChatsPrivateSwitchChangesTheSetting() {
        open("Privacy")
        const toggle = find("newChatsPrivate")
        compare(toggle.checked, true)
        tap(toggle)
        compare(AppModel.preferences.newChatsPrivate, false)
        tap(toggle)
        compare(AppModel.preferences.newChatsPrivate, true)
    }

    function typeInto(name, text) {
        const area = find(name + "Area")
        area.forceActiveFocus()
        area.cursorPosition = area.length
        for (const c of text) {
            if (c === "\n") keyClick(Qt.Key_Return)
            else keyClick(c)
        }
    }

    function test_theHideListIsSavedOnEveryChangeAsTyped() {
        Support.openHideStore()
        open("Privacy")
        wait(100)
        compare(Support.hideListFileExists(), false)  // opening the editor saves nothing
        typeInto("alwaysHide", "Acme\n\n  Beta  ")
        tryVerify(() => JSON.stringify(Support.storedHideList().terms) === JSON.stringify(["Acme", "  Beta  "]))
        compare(Support.hideTermCount(), 2)
        typeInto("neverFlag", "York")
        tryVerify(() => JSON.stringify(Support.storedHideList().neverHide) === JSON.stringify(["York"]))

        const names = find("findNames")
        tap(names)
        tryVerify(() => Support.storedHideList().findNames === false)
        tap(names)
        tryVerify(() => Support.storedHideList().findNames === true)

        const area = find("alwaysHideArea")
        area.forceActiveFocus()
        area.selectAll()
        keyClick(Qt.Key_Delete)
        tryVerify(() => Support.storedHideList().terms.length === 0)
    }

    function test_tabLeavesATextBoxBothWaysAndAPastedTabStays() {
        open("Privacy")
        const area = find("alwaysHideArea")
        area.forceActiveFocus()
        keyClick("A")
        keyClick(Qt.Key_Tab)
        compare(area.text, "A")
        verify(!area.activeFocus)
        verify(window.activeFocusItem !== null)
        keyClick(Qt.Key_Backtab)
        verify(area.activeFocus)
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        verify(!area.activeFocus)
        compare(area.text, "A")

        // A tab comes in through the clipboard.
        const trial = find("trialArea")
        trial.text = "x\ty"
        trial.forceActiveFocus()
        trial.selectAll()
        keyClick(Qt.Key_C, Qt.ControlModifier)
        area.forceActiveFocus()
        area.cursorPosition = area.length
        keyClick(Qt.Key_V, Qt.ControlModifier)
        compare(area.text, "Ax\ty")
    }

    function test_theTryItBoxShowsExactlyWhatWouldBeSent() {
        open("Privacy")
        const result = find("trialResult")
        typeInto("trial", "  \n ")
        compare(result.visible, false)

        // The masking runs off the main thread: the box follows once it is done.
        find("trialArea").text = "hello there"
        tryCompare(result, "visible", true)
        tryCompare(find("trialSent"), "text", "hello there")
        compare(find("nothingHidden").visible, true)

        find("trialArea").text = "Mail ann@example.org now"
        tryCompare(find("trialSent"), "text", "Mail [EMAIL_1] now")
        compare(find("nothingHidden").visible, false)
        compare(result.preview.swaps, ["[EMAIL_1]  ←  ann@example.org"])
    }

    function test_tagsAreListedInPlainStringOrder() {
        open("Privacy")
        tap(find("findNames"))
        typeInto("alwaysHide", "w1\nw2\nw3\nw4\nw5\nw6\nw7\nw8\nw9\nw10")
        find("trialArea").text = "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10"
        tryVerify(() => (find("trialResult").preview.swaps || []).length === 10)
        const swaps = find("trialResult").preview.swaps
        compare(swaps.length, 10)
        compare(swaps[0], "[TERM_10]  ←  w10")
        compare(swaps[1], "[TERM_1]  ←  w1")
        compare(swaps[2], "[TERM_2]  ←  w2")
    }

    function test_anUnreadableHideListWarnsAndIsNeverOverwritten() {
        Support.plantUnreadableHideList()
        open("Privacy")
        compare(find("hideListWarning").visible, true)
        typeInto("alwaysHide", "Acme")
        tryVerify(() => AppModel.notices.error.startsWith("Couldn’t save your hide list: "))
        wait(200)  // every write of the four keystrokes has answered
        compare(GuardState.hideListFailed, true)
        compare(find("hideListWarning").visible, true)
        compare(Support.hideListFileText(), "not a sealed file")
    }

    // ---- Send history ----

    function test_theHistoryShowsTheTwelveNewestLinesAndClearsTheLedger() {
        Support.openLedger(13)
        open("Privacy")
        const lines = find("historyLines")
        tryCompare(lines, "count", 12)
        const newest = lines.itemAt(0).text
        verify(newest.endsWith(" · Anthropic · canceled · found: 1 email address (by pattern check)"), newest)
        verify(lines.itemAt(1).text.endsWith(" · Anthropic · sent with items hidden · found: 1 email address (by pattern check)"))
        compare(find("historyEmpty").visible, false)
        tap(find("clearHistory"))
        tryCompare(find("historyEmpty"), "visible", true)
        compare(lines.count, 0)
        compare(find("clearHistory").visible, false)
        compare(Support.ledgerCount(), 0)
    }

    function test_withoutALedgerTheHistoryIsEmptyAndCannotBeCleared() {
        open("Privacy")
        compare(find("historyEmpty").visible, true)
        compare(find("clearHistory").visible, false)
    }

    // ---- Removing a key the keychain keeps ----

    function test_aKeyTheKeychainKeepsIsReportedAndStillShown() {
        Support.plantKey("openai", "sk-kept")
        Support.refuseDeletes()
        open("Orvik AI", "API keys")
        tryCompare(find("savedLabel-openai"), "visible", true)
        tap(find("removeKey-openai"))
        tryVerify(() => AppModel.notices.error.startsWith("Couldn’t remove the key from the Keychain: "))
        compare(find("savedLabel-openai").visible, true)
        compare(find("removeKey-openai").visible, true)
        compare(Support.storedKey("openai"), "sk-kept")
    }

    // ---- Appearance, with the main window beside it ----

    Component { id: mainWindowComponent; Main {} }
    property var main: null

    // The main window, then the settings window on the appearance pane, active.
    function openBoth() {
        main = createTemporaryObject(mainWindowComponent, testCase)
        verify(main !== null)
        tryCompare(main, "visible", true)
        open("Appearance")
    }
    function inMain(name) { return findChild(main.contentItem, name) }

    function test_modeAndThemeChangeTheMainWindowsLook() {
        openBoth()
        compare(find("mode-system").checked, true)
        click("mode-darkMinimal")
        compare(AppModel.preferences.appearance, "darkMinimal")
        verify(Theme.isDark)
        compare(main.color, Theme.background)
        // By the keyboard: Tab to the next segment, Space chooses it.
        find("mode-darkMinimal").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Backtab)
        keyClick(Qt.Key_Space)
        compare(AppModel.preferences.appearance, "lightEditorial")
        verify(!Theme.isDark)

        const families = ["standard", "minimalist", "gothic", "cyberpunk", "terminal"]
        for (let i = 1; i < families.length; ++i)
            verify(find("family-" + families[i - 1]).y < find("family-" + families[i]).y)
        click("family-terminal")
        compare(AppModel.preferences.themeFamily, "terminal")
        compare(Theme.family, "terminal")
        compare(find("family-standard").checked, false)
    }

    function test_readingSizeMovesByWholePointsWithinItsRange() {
        openBoth()
        const slider = find("readingSize")
        compare(find("readingSizeText").text, "16 pt")
        slider.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        compare(AppModel.preferences.readingSize, 17)
        compare(Theme.readingSize, 17)
        compare(find("readingSizeText").text, "17 pt")
        for (let i = 0; i < 12; ++i) keyClick(Qt.Key_Right)
        compare(find("readingSizeText").text, "22 pt")
        for (let i = 0; i < 12; ++i) keyClick(Qt.Key_Left)
        compare(find("readingSizeText").text, "14 pt")
    }

    function test_switchesChangeTheMainWindow_data() {
        return [
            { tag: "VPN light", name: "showVPNIndicator", target: "vpnLight", shownWhenOn: true, startsOn: false },
            { tag: "sidebar", name: "showSidebar", target: "sidebar", shownWhenOn: true, startsOn: true },
            { tag: "side panel", name: "showContextPanel", target: "sidePanel", shownWhenOn: true, startsOn: true },
        ]
    }

    function test_switchesChangeTheMainWindow(data) {
        openBoth()
        const toggle = find(data.name)
        compare(toggle.checked, data.startsOn)
        tryCompare(inMain(data.target), "visible", data.startsOn === data.shownWhenOn)
        tap(toggle)
        compare(AppModel.preferences[data.name], !data.startsOn)
        tryCompare(inMain(data.target), "visible", data.startsOn !== data.shownWhenOn)
        // The other way round: a change made in the main window shows in the pane.
        AppModel.preferences[data.name] = data.startsOn
        compare(toggle.checked, data.startsOn)
    }

    function test_theCalendarsPlaceCanBeChosenWhileItIsHidden() {
        openBoth()
        const side = find("calendarSide")
        compare(side.currentText, "Bottom of the left sidebar")
        tap(find("showCalendar"))
        compare(AppModel.preferences.showCalendar, false)
        compare(side.enabled, true)
        side.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        compare(AppModel.preferences.calendarSide, "right")
        compare(side.currentText, "Bottom of the right panel")
        compare(inMain("panelCalendar").visible, false)
        tap(find("showCalendar"))
        tryCompare(inMain("panelCalendar"), "visible", true)
    }

    function test_theIntroPickerIsGreyedWhileTheAnimationIsOffAndKeepsItsChoice() {
        openBoth()
        const picker = find("introContent")
        compare(picker.count, 5)
        compare(picker.currentText, "A calm line for the day")
        picker.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(AppModel.preferences.introContent, "summary")
        tap(find("showIntro"))
        compare(AppModel.preferences.showIntro, false)
        compare(picker.enabled, false)
        compare(picker.currentText, "A summary of my day")
        tap(find("showIntro"))
        compare(picker.enabled, true)
        compare(AppModel.preferences.introContent, "summary")

        const opening = find("openingPage")
        compare(opening.currentText, "Orvik AI")
        opening.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        compare(AppModel.preferences.openingPage, "knowledgeBase")
        compare(Support.storedSetting("openingPage"), "knowledgeBase")
    }

    // The places in the pane's rows, top to bottom.
    function paneOrder() {
        const list = find("placeList")
        const rows = []
        for (let i = 0; i < list.children.length; ++i)
            if (list.children[i].tab !== undefined) rows.push(list.children[i])
        rows.sort((a, b) => a.y - b.y)
        return rows.map(r => r.tab)
    }

    // Drags the row of `from` by its handle onto the row of `onto`.
    function dragPlace(from, onto) {
        const handle = find("placeDrag-" + from)
        scrollTo(find("placeList"))  // every row inside the window
        const target = find("place-" + onto)
        const start = handle.mapToItem(window.contentItem, 8, handle.height / 2)
        const end = target.mapToItem(window.contentItem, 8, target.height / 2)
        mousePress(window.contentItem, start.x, start.y)
        // The dragged picture starts to follow once the pointer has left the threshold behind, and lags
        // by that much from then on.
        const lag = end.y >= start.y ? 7 : -7
        mouseMove(window.contentItem, start.x, start.y + lag)
        const steps = 10
        for (let i = 1; i <= steps; ++i)
            mouseMove(window.contentItem, start.x, start.y + lag + (end.y - start.y) * i / steps)
        mouseRelease(window.contentItem, end.x, end.y + lag)
        wait(20)
    }

    function test_placesAreHiddenDraggedAndResetAsInTheSidebar() {
        openBoth()
        const defaults = ["search", "orvikAI", "friends", "browser", "rss", "mail", "notes", "library"]
        compare(paneOrder(), defaults)
        compare(find("place-rss").keys, "Shift+Ctrl+R")

        // Every place can be switched off, the first two included; the pane keeps listing all eight.
        tap(find("placeShown-orvikAI"))
        tap(find("placeShown-search"))
        compare(Array.from(AppModel.preferences.hiddenTabs).sort(), ["orvikAI", "search"])
        tryVerify(() => inMain("tab-search") === null && inMain("tab-orvikAI") === null)
        compare(paneOrder().length, 8)

        dragPlace("search", "library")
        compare(AppModel.preferences.tabOrder, ["orvikAI", "friends", "browser", "rss", "mail", "notes", "library", "search"])
        tryVerify(() => paneOrder().join(" ") === "orvikAI friends browser rss mail notes library search")
        dragPlace("library", "orvikAI")
        compare(AppModel.preferences.tabOrder, ["library", "orvikAI", "friends", "browser", "rss", "mail", "notes", "search"])
        dragPlace("rss", "rss")
        compare(AppModel.preferences.tabOrder, ["library", "orvikAI", "friends", "browser", "rss", "mail", "notes", "search"])

        // By the keyboard: Alt+Down on a place's switch moves it one row.
        find("placeShown-friends").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down, Qt.AltModifier)
        compare(AppModel.preferences.tabOrder, ["library", "orvikAI", "browser", "friends", "rss", "mail", "notes", "search"])

        tap(find("resetOrder"))
        compare(AppModel.preferences.tabOrder, defaults)
        compare(Array.from(AppModel.preferences.hiddenTabs).sort(), ["orvikAI", "search"])
        compare(Support.storedSetting("tabOrder"), defaults)

        // Switching a place on again brings it back at its place in the order.
        tap(find("placeShown-orvikAI"))
        tryVerify(() => inMain("tab-orvikAI") !== null)
        verify(inMain("tab-orvikAI").mapToItem(null, 0, 0).y < inMain("tab-friends").mapToItem(null, 0, 0).y)
    }

    Component {
        id: foreignDrag
        Rectangle {
            property string payload
            width: 40
            height: 20
            Drag.keys: ["orvik/tab-drag"]
            Drag.hotSpot.x: 20
            Drag.hotSpot.y: 10
        }
    }

    function test_aDropOfAnythingButASidebarPlaceIsRefused_data() {
        return [
            { tag: "side-panel tab", payload: '{"kind":"context","id":"To-do"}' },
            { tag: "not a drag", payload: "search" },
        ]
    }

    function test_aDropOfAnythingButASidebarPlaceIsRefused(data) {
        openBoth()
        const target = find("place-mail")
        tap(target)
        const drag = createTemporaryObject(foreignDrag, window.contentItem, { payload: data.payload })
        const at = target.mapToItem(window.contentItem, 10, 10)
        drag.x = at.x
        drag.y = at.y
        drag.Drag.active = true
        compare(drag.Drag.drop(), Qt.IgnoreAction)
        drag.Drag.active = false
        compare(AppModel.preferences.tabOrder, ["search", "orvikAI", "friends", "browser", "rss", "mail", "notes", "library"])
    }

    // ---- Network ----

    function test_killSwitchStatusFollowsTheVPN_data() {
        return [
            { tag: "off, connected", on: false, vpn: "connected", line: null },
            { tag: "off, not connected", on: false, vpn: "notConnected", line: null },
            { tag: "off, unknown", on: false, vpn: "unknown", line: null },
            { tag: "on, connected", on: true, vpn: "connected",
              line: "A VPN is connected, so Orvik’s internet use is allowed." },
            { tag: "on, not connected", on: true, vpn: "notConnected",
              line: "No VPN is reported, so Orvik is offline for cloud models, feeds and the browser." },
            { tag: "on, unknown", on: true, vpn: "unknown",
              line: "No VPN is reported, so Orvik is offline for cloud models, feeds and the browser." },
        ]
    }

    function test_killSwitchStatusFollowsTheVPN(data) {
        Support.setVpn(data.vpn)
        open("Network")
        const toggle = find("vpnKillSwitch")
        compare(toggle.checked, false)
        compare(find("killSwitchStatus").visible, false)
        if (data.on) {
            toggle.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
        }
        compare(AppModel.preferences.vpnKillSwitch, data.on)
        compare(Support.storedSetting("vpnKillSwitch"), data.on)
        compare(find("killSwitchStatus").visible, data.line !== null)
        // A poll that read the last row's VPN state may still land on a busy machine; the next poll (every
        // five seconds) reads this row's.
        tryVerify(() => Support.gateBlocks() === (data.on && data.vpn !== "connected"), 7000, "the gate")
        if (data.line !== null) {
            tryCompare(find("killSwitchText"), "text", data.line, 7000)
            compare(AppModel.notices.error !== "", data.vpn !== "connected", "the explanation shows when it blocks")
        }
        // A VPN that connects later changes the line while the pane is open.
        Support.setVpn("connected")
        if (data.on) compare(find("killSwitchText").text, "A VPN is connected, so Orvik’s internet use is allowed.")
        compare(Support.gateBlocks(), false)
    }

    function test_theVPNNameIsStoredAsTypedAndNamesTheServiceInTheLight() {
        open("Network")
        const field = find("vpnServiceName")
        field.forceActiveFocus()
        for (const c of "Mull") keyClick(c)
        compare(AppModel.preferences.vpnServiceName, "Mull")
        compare(Support.storedSetting("vpnServiceName"), "Mull")
        keyClick(Qt.Key_Return)
        compare(AppModel.preferences.vpnServiceName, "Mull")
    }

    // ---- Calendar ----

    function test_theFoldAndTheWeekStartAreStored() {
        open("Calendar")
        const fold = find("calendarAgendaHidden")
        compare(fold.checked, false)
        fold.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(AppModel.preferences.calendarAgendaHidden, true)
        compare(Support.storedSetting("calendarAgendaHidden"), true)
        // The compact calendar's own fold control flips the same setting.
        AppModel.preferences.calendarAgendaHidden = false
        compare(fold.checked, false)

        const week = find("weekStart")
        compare(week.currentText, "The computer’s setting")
        compare(week.count, 3)
        week.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(AppModel.preferences.weekStart, 2)
        compare(week.currentText, "Monday")
        compare(Support.storedSetting("weekStart"), 2)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        compare(AppModel.preferences.weekStart, 0)
        AppModel.preferences.weekStart = 5  // stored by another version: no choice shows it
        compare(week.currentIndex, -1)
    }
}
