import QtQuick
import QtWebEngine
import Orvik.Browser

// The web view of one generation of the controller: it reports the page to the controller, asks it about
// every navigation, window, permission and download, and does what the controller asks. Script dialogs are
// answered at once and never shown.
WebEngineView {
    id: view
    objectName: "browserWebView"
    required property WebController controller

    profile: controller.profile
    settings.javascriptEnabled: controller.javaScript
    // Windows a script opens reach onNewWindowRequested, which never opens one: the user is told there.
    settings.javascriptCanOpenWindows: true
    settings.playbackRequiresUserGesture: true
    settings.webRTCPublicInterfacesOnly: true
    settings.localContentCanAccessRemoteUrls: false

    readonly property string hidingName: "orvik-hiding"
    // The page's text is read in a world of its own, so the page's scripts cannot answer in its place.
    // (WebEngineScript.ApplicationWorld, whose type the QML tools cannot see.)
    readonly property int ownWorld: 1

    function report() {
        controller.pageReported(url, title, loading, loadProgress / 100, canGoBack, canGoForward)
    }
    onUrlChanged: report()
    onTitleChanged: report()
    onLoadingChanged: loadingInfo => {
        report()
        if (loadingInfo.status === WebEngineLoadingInfo.LoadFailedStatus)
            controller.engineLoadFailed(loadingInfo.errorDomain, loadingInfo.errorCode, loadingInfo.errorString)
    }
    onLoadProgressChanged: report()
    onCanGoBackChanged: report()
    onCanGoForwardChanged: report()

    onNavigationRequested: request => {
        if (!controller.mayNavigate(request.url, request.isMainFrame)) {
            request.reject()
            return
        }
        // The page's hiding sheet goes in before its document is made.
        if (request.isMainFrame) view.setHidingScript(controller.hidingScript(request.url))
    }
    onNewWindowRequested: request => controller.windowRequested(request.requestedUrl, request.userInitiated)
    onFeaturePermissionRequested: (origin, feature) => {
        view.grantFeaturePermission(origin, feature, false)
        if (feature !== WebEngineView.Geolocation && feature !== WebEngineView.Notifications)
            controller.mediaRefused()
    }
    onJavaScriptDialogRequested: request => {
        request.accepted = true
        if (request.type === JavaScriptDialogRequest.DialogTypeAlert
                || request.type === JavaScriptDialogRequest.DialogTypeBeforeUnload)
            request.dialogAccept()
        else
            request.dialogReject()
    }
    onFileDialogRequested: request => {
        request.accepted = true
        request.dialogReject()
    }
    onColorDialogRequested: request => {
        request.accepted = true
        request.dialogReject()
    }
    onAuthenticationDialogRequested: request => {
        request.accepted = true
        request.dialogReject()
    }

    function setHidingScript(source) {
        for (const old of view.userScripts.find(view.hidingName)) view.userScripts.remove(old)
        if (source === "") return
        const script = WebEngine.script()
        script.name = view.hidingName
        script.sourceCode = source
        script.injectionPoint = WebEngineScript.DocumentCreation
        script.worldId = view.ownWorld
        script.runsOnSubFrames = false
        view.userScripts.insert(script)
    }

    Component.onCompleted: {
        for (const source of controller.pageScripts) {
            const script = WebEngine.script()
            script.name = "orvik-page"
            script.sourceCode = source
            script.injectionPoint = WebEngineScript.DocumentReady
            script.worldId = WebEngineScript.MainWorld
            script.runsOnSubFrames = false
            view.userScripts.insert(script)
        }
    }

    Connections {
        target: view.controller
        function onLoadAsked(address) { view.url = address }
        function onStopAsked() { view.stop() }
        function onBackAsked() { view.goBack() }
        function onForwardAsked() { view.goForward() }
        function onReloadAsked() { view.reload() }
        function onTextAsked(token, script) {
            view.runJavaScript(script, view.ownWorld, result => view.controller.textArrived(token, result))
        }
    }
    // Nothing is downloaded: the engine asks before it saves anything.
    Connections {
        target: view.profile
        function onDownloadRequested(download) {
            download.cancel()
            view.controller.downloadRefused()
        }
    }
}
