import QtQuick
import QtQuick.Controls
import QtTest
import Orvik
import Orvik.Settings
import OrvikTest

// The settings window as the user works it: tabs, the assistant's parts, API keys, downloads, the model
// name rule, the hide-list editor and the send history.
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
        let form = item.parent
        while (form && form.contentY === undefined) form = form.parent
        if (form) {
            const at = item.mapToItem(form.contentItem, 0, 0)
            form.contentY = Math.max(0, Math.min(at.y - 40, form.contentHeight - form.height))
        }
        mouseClick(item)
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

    function test_tabsAreTheTwelvePanesInOrderAndUnbuiltOnesSayNothingIsThere() {
        open("Appearance")
        compare(window.width, 960)
        compare(window.height, 720)
        const titles = ["Appearance", "Orvik AI", "Library", "Privacy", "Browser", "RSS Reader", "Notes", "Mail",
                        "Friends", "Network", "Calendar", "Shortcuts"]
        const tabs = find("settingsTabs")
        compare(tabs.count, 12)
        for (let i = 0; i < titles.length; ++i)
            compare(tabs.itemAt(i).text, titles[i])
        for (const title of ["Appearance", "Browser", "RSS Reader", "Notes", "Mail", "Friends",
                             "Network", "Calendar", "Shortcuts"]) {
            click("tab-" + title)
            compare(find("notBuiltNote").text, "Nothing is here yet.")
        }
        click("tab-Library")
        verify(find("librarySettings").visible)
        click("tab-Orvik AI")
        compare(find("orvikAISettings").part, "Models")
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
        compare(find("notBuiltNote").text, "Nothing is here yet.")
        click("segment-API keys")
        compare(find("keyField-openai").text, "")
        compare(Support.storedKey("openai"), "")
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
        compare(AppModel.errorMessage, null)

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
        tryVerify(() => AppModel.errorMessage !== null
                        && AppModel.errorMessage.startsWith("Couldn’t save the key to the Keychain: "))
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
        compare(AppModel.errorMessage, data.error === null ? null : data.error.arg(name))
        tap(find("cancel-" + name))
        tryCompare(find("download-" + name), "visible", true)
        compare(find("cancel-" + name).visible, false)
        compare(AppModel.errorMessage, data.error === null ? null : data.error.arg(name))
        compare(AppModel.infoNotice, null)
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
        compare(AppModel.pulls[name], undefined)
        if (data.notice !== null) compare(AppModel.infoNotice, data.notice.arg(name))
        if (data.error !== null)
            verify(AppModel.errorMessage !== null && AppModel.errorMessage.startsWith(data.error.arg(name)))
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
        compare(AppModel.errorMessage, "Ollama isn’t running. Open the Ollama app, then try again.")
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
        compare(AppModel.hideList.terms.length, 2)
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

        find("trialArea").text = "hello there"
        compare(result.visible, true)
        compare(find("trialSent").text, "hello there")
        compare(find("nothingHidden").visible, true)

        find("trialArea").text = "Mail ann@example.org now"
        compare(find("trialSent").text, "Mail [EMAIL_1] now")
        compare(find("nothingHidden").visible, false)
        compare(result.preview.swaps, ["[EMAIL_1]  ←  ann@example.org"])
    }

    function test_tagsAreListedInPlainStringOrder() {
        open("Privacy")
        tap(find("findNames"))
        typeInto("alwaysHide", "w1\nw2\nw3\nw4\nw5\nw6\nw7\nw8\nw9\nw10")
        find("trialArea").text = "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10"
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
        tryVerify(() => AppModel.errorMessage !== null
                        && AppModel.errorMessage.startsWith("Couldn’t save your hide list: "))
        wait(200)  // every write of the four keystrokes has answered
        compare(AppModel.hideListFailed, true)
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
}
