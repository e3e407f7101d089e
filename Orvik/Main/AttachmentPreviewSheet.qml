import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Pdf
import Orvik
import Orvik.Main

// The preview of one attached document: the text Orvik read from it or, for a PDF whose file is still in
// place, the file itself, chosen with a switch; and the way into the Library import. A fresh preview is
// started for each document the sheet opens on, so it always starts on the PDF.
Popup {
    id: sheet
    required property ContentView view

    readonly property bool up: Sheets.holds(Sheets.up, "attachmentPreview")
    onUpChanged: up ? open() : close()
    Component.onCompleted: if (up) open()
    onClosed: Sheets.closeSheet("attachmentPreview")

    objectName: "attachmentPreviewSheet"
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    width: Math.max(680, Math.min(parent ? parent.width - 80 : 680, 860))
    height: Math.max(540, Math.min(parent ? parent.height - 80 : 540, 720))
    focus: true

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }

    component Segment: Button {
        id: segment
        checkable: true
        autoExclusive: true
        Layout.fillWidth: true
        contentItem: Text {
            text: segment.text
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: segment.checked ? Theme.accentText : Theme.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            implicitHeight: 24
            radius: 5
            color: segment.checked ? Theme.accent : "transparent"
            // On the accent's fill the ring takes the page's colour, which the accent stands out from.
            border.color: segment.visualFocus ? (segment.checked ? Theme.background : Theme.text) : "transparent"
            border.width: 2
        }
        Accessible.name: text
    }

    // The sheet's content, the document and its page view are made once and outlive each opening: QtPdf 6.4
    // renders pages on a thread of its own and crashes when their view or document goes away under it.
    PdfDocument { id: pdf }

    contentItem: ColumnLayout {
        id: body
        spacing: 0
        focus: true
        Keys.onReturnPressed: doneButton.clicked()
        Keys.onEnterPressed: doneButton.clicked()

        AttachmentPreview {
            id: preview
            model: MainState
        }

        // Which file the sheet's one document shows; a file that QtPdf cannot open after all shows its
        // text, as any other document. Only a file found is ever given to it, once: a document without one
        // leaves the last file in place, so the document is never emptied or reloaded under pages that may
        // still be drawing. (A Binding would hand it an empty source for a moment when its value is updated
        // before its condition.)
        function showPdf() {
            if (preview.pdfLoaded)
                pdf.source = preview.pdfSource
        }
        Connections {
            target: preview
            function onPdfChanged() { body.showPdf() }
        }
        Component.onCompleted: showPdf()
        readonly property bool pdfShown: preview.pdfLoaded && pdf.source === preview.pdfSource
                                         && pdf.status !== PdfDocument.Error

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 10

            Text {
                objectName: "attachmentPreviewName"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Layout.fillWidth: true
                text: preview.name
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideMiddle
                font.family: Theme.uiFont
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Rectangle {
                objectName: "attachmentPreviewPicker"
                visible: body.pdfShown
                Layout.preferredWidth: 230
                implicitHeight: 28
                radius: 6
                color: Theme.card
                border.color: Theme.hairline
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 2
                    spacing: 2
                    Segment {
                        objectName: "attachmentPreviewOriginal"
                        text: MainWords.original
                        checked: !preview.showText
                        onClicked: preview.showText = false
                    }
                    Segment {
                        objectName: "attachmentPreviewReadText"
                        text: MainWords.textRead
                        checked: preview.showText
                        onClicked: preview.showText = true
                    }
                }
            }
            DialogButton {
                objectName: "attachmentPreviewSave"
                text: MainWords.saveAsPages
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: MainWords.saveAsPagesHelp
                onClicked: preview.saveToLibrary()
            }
            DialogButton {
                id: doneButton
                objectName: "attachmentPreviewDone"
                text: MainWords.done
                prominent: true
                onClicked: preview.done()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }

        PdfMultiPageView {
            id: pages
            objectName: "attachmentPreviewPdf"
            visible: body.pdfShown && !preview.showText
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            document: pdf
            // A Tab stop whose keys scroll the pages, as the text's view does.
            activeFocusOnTab: true
            Accessible.role: Accessible.Pane
            Accessible.name: preview.name
            Keys.onPressed: event => pageKeys.handle(event)
            KeyScroller {
                id: pageKeys
                // The view's own table of pages, its first child.
                flickable: pages.children[0]
            }
            Rectangle {
                z: 1
                anchors.fill: parent
                color: "transparent"
                border.color: Theme.accent
                border.width: 2
                visible: pages.activeFocus
            }
            // Scaled to fit the width, pages one under another.
            function fit() {
                if (pdf.status === PdfDocument.Ready && width > 0) scaleToWidth(width - 48, height)
            }
            onWidthChanged: fit()
            Connections {
                target: pdf
                function onStatusChanged() { pages.fit() }
            }
        }

        KeyScrollView {
            objectName: "attachmentPreviewText"
            Accessible.name: preview.name
            visible: !pages.visible
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            contentWidth: availableWidth
            TextEdit {
                width: parent.width
                padding: 16
                text: preview.text
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignLeft
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                selectionColor: Theme.selection
                selectedTextColor: Theme.text
            }
        }

        Text {
            objectName: "attachmentPreviewTruncated"
            visible: preview.wasTruncated
            Layout.fillWidth: true
            padding: 8
            text: MainWords.keptTheStart
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
    }
}
