import QtQuick
import QtWebEngine
import QtWebChannel

// The browser's web view: the web engine's view in the browser's profile, reporting to its
// bridge (QuickWebView), which the browser model drives.
WebEngineView {
    id: view
    property QtObject bridge: null
    property string snifferScript: ""
    property string pauseScript: ""
    property string formScript: ""
    // Said by the main frame's document once it has been parsed.
    readonly property string readyMessage: "\u0001pelkoDocumentReady"

    settings.errorPageEnabled: false
    settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes
    settings.fullScreenSupportEnabled: true
    // The canvas under pages that set no colours of their own, as in every browser.
    backgroundColor: "white"
    webChannel: channel

    WebChannel {
        id: channel
    }

    // The page's own navigation, run in a world apart from the page's so that its scripts cannot
    // stand in the way; a page that cannot run it (a dead one) gets a plain load.
    function openFromPage(target) {
        runJavaScript("location.assign(" + JSON.stringify(target.toString()) + "); true", WebEngineScript.ApplicationWorld,
                      (result) => { if (result !== true) view.url = target })
    }

    function runScript(id, source) {
        runJavaScript(source, (result) => { if (view.bridge) view.bridge.reportScriptResult(id, result) })
    }

    onUrlChanged: if (bridge) bridge.reportChange()
    onLoadProgressChanged: if (bridge) bridge.reportChange()
    onCanGoBackChanged: if (bridge) bridge.reportChange()
    onCanGoForwardChanged: if (bridge) bridge.reportChange()
    onLoadingChanged: (info) => { if (bridge) bridge.reportLoading(info.url, info.status, info.errorCode) }
    onNavigationRequested: (request) => {
        if (!bridge || !bridge.allowsNavigation(request.url, request.isMainFrame))
            request.reject()
    }
    onNewWindowRequested: (request) => { if (bridge) bridge.reportNewWindow(request.requestedUrl, request.userInitiated) }
    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceID) => {
        if (!bridge)
            return
        if (message === view.readyMessage)
            bridge.reportDocumentReady(view.url)
        else
            bridge.reportConsoleMessage(message)
    }
    // The page's questions and sign-ins go to the program's own sheets; the view answers each
    // request later, through the bridge.
    onJavaScriptDialogRequested: (request) => {
        request.accepted = true
        if (bridge)
            bridge.reportDialog(request, request.type, request.securityOrigin, request.message, request.defaultText)
        else
            request.dialogReject()
    }
    onAuthenticationDialogRequested: (request) => {
        request.accepted = true
        if (bridge)
            bridge.reportSignIn(request, request.type, request.url, request.proxyHost, request.realm)
        else
            request.dialogReject()
    }
    // An untrusted certificate never leads on to the page; the load fails and says why.
    onCertificateError: (error) => error.rejectCertificate()
    // Only videos are kept: a download of the page is refused and reported.
    Connections {
        target: view.profile
        function onDownloadRequested(download) {
            if (download.view !== view)
                return
            const name = download.downloadFileName || download.suggestedFileName
            download.cancel()
            if (view.bridge)
                view.bridge.reportDownload(download.url, name, download.mimeType)
        }
    }
    onRenderProcessTerminated: (status, exitCode) => {
        if (bridge && status !== WebEngineView.NormalTerminationStatus) bridge.reportProcessGone()
    }

    Component.onCompleted: {
        const script = WebEngine.script()
        script.name = "pelko-media-sniffer"
        script.sourceCode = view.snifferScript
        script.injectionPoint = WebEngineScript.DocumentCreation
        script.worldId = WebEngineScript.MainWorld
        script.runsOnSubFrames = true
        view.userScripts.insert(script)
        const pause = WebEngine.script()
        pause.name = "pelko-media-pause"
        pause.sourceCode = view.pauseScript
        pause.injectionPoint = WebEngineScript.DocumentCreation
        pause.worldId = WebEngineScript.ApplicationWorld
        pause.runsOnSubFrames = true
        view.userScripts.insert(pause)
        const forms = WebEngine.script()
        forms.name = "pelko-forms-in-tab"
        forms.sourceCode = view.formScript
        forms.injectionPoint = WebEngineScript.DocumentCreation
        forms.worldId = WebEngineScript.ApplicationWorld
        forms.runsOnSubFrames = true
        view.userScripts.insert(forms)
        const ready = WebEngine.script()
        ready.name = "pelko-document-ready"
        ready.sourceCode = "console.log(" + JSON.stringify(view.readyMessage) + ")"
        ready.injectionPoint = WebEngineScript.DocumentReady
        ready.worldId = WebEngineScript.ApplicationWorld
        ready.runsOnSubFrames = false
        view.userScripts.insert(ready)
        if (bridge)
            channel.registerObjects({ "pelkoMedia": bridge.mediaHandler })
    }
}
