import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik

// A sheet over the main window: open while `shown`, modal and centred on a dimmer, `preferredWidth` wide
// where the window has room, and never wider or taller than the window less a margin. Its rows (what is
// put inside it) stand in a column that scrolls when the window is too low for them; the control that
// takes the keyboard is scrolled into sight (ModalFocus). Escape closes it while it is still wanted, which
// is a Cancel; a sheet that decides itself what Escape does turns `escapeCloses` off and answers
// `escapePressed`. Return anywhere in it that no control takes is `returnPressed`.
Popup {
    id: sheet
    required property bool shown
    property real preferredWidth: 420
    property bool escapeCloses: true
    default property alias rows: body.data
    // The room kept free between the sheet and the window's edges.
    readonly property real margin: 12
    signal cancelled()
    signal returnPressed()
    signal escapePressed()

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    closePolicy: escapeCloses ? Popup.CloseOnEscape : Popup.NoAutoClose
    padding: 20
    width: Math.min(preferredWidth, parent ? parent.width - 2 * margin : preferredWidth)
    height: Math.min(body.implicitHeight + topPadding + bottomPadding,
                     parent ? parent.height - 2 * margin : body.implicitHeight + topPadding + bottomPadding)

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }

    contentItem: Flickable {
        id: scroller
        objectName: sheet.objectName + "Scroller"
        readonly property bool scrolls: contentHeight > height + 0.5
        contentWidth: width
        contentHeight: body.implicitHeight
        clip: true
        interactive: scrolls
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: body
            // The keys come here while no control of the sheet has them.
            focus: true
            // The scroll bar keeps its own lane.
            width: scroller.width - (scroller.scrolls ? 12 : 0)
            spacing: 12
            Keys.onReturnPressed: sheet.returnPressed()
            Keys.onEnterPressed: sheet.returnPressed()
            Keys.onEscapePressed: (event) => {
                event.accepted = !sheet.escapeCloses
                if (event.accepted) sheet.escapePressed()
            }
        }
    }
}
