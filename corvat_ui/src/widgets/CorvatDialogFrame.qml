pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// The common shape of a dialog's content: the title (headline 24 bold, its text scale
// limited to 1.25) beside the close button, the body scrolling in what height is left,
// a divider, and the actions (normally a CorvatButtonRow with breakpoint 440).
//   Component {
//       id: confirm
//       CorvatDialogFrame {
//           title: texts.t.disconnect
//           CorvatText { width: parent.width; wrapMode: Text.Wrap; text: texts.t.disconnectIntro }
//           actions: CorvatButtonRow {
//               CorvatButton { label: texts.t.back; kind: "secondary"; wide: false; onPressed: close(false) }
//               CorvatButton { label: texts.t.disconnect; kind: "danger"; wide: false; onPressed: close(true) } }
//       }
//   }
//   CorvatModals.showCorvatDialog(page, confirm, {}).then(yes => ...)
Item {
    id: root

    // The close button was pressed; unless closesOnClose is false the dialog then
    // closes with undefined.
    signal closeRequested()

    property string title: ""
    default property alias body: bodyColumn.data
    property Item actions: null
    property bool closesOnClose: true
    // The route that shows this frame (set by CorvatModals); close(value) ends it.
    property CorvatDialogRoute route: null

    function close(value) {
        if (route)
            route.close(value)
    }

    readonly property real chromeHeight: header.height + 24 + divider.height + footer.height

    implicitWidth: 560
    implicitHeight: chromeHeight + bodyColumn.implicitHeight

    onActionsChanged: {
        if (actions) {
            actions.parent = footer
            actions.x = 24
            actions.y = 12
            actions.width = Qt.binding(() => footer.width - 48)
        }
    }

    Item {
        id: header
        width: parent.width
        height: Math.max(titleText.implicitHeight, closeButton.height) + 20 + 12

        CorvatText {
            id: titleText
            objectName: "dialogTitle"
            x: 24
            y: 20
            width: parent.width - 24 - 12 - closeButton.width - 16
            height: Math.max(implicitHeight, closeButton.height)
            verticalAlignment: Text.AlignVCenter
            text: root.title
            font: CorvatTextScale.scaled.font(24, 700, 1.25)
            lineHeight: 1.25
            color: CorvatTheme.neutrals.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
        CorvatCloseButton {
            id: closeButton
            x: parent.width - 16 - width
            y: 20
            onPressed: {
                root.closeRequested()
                if (root.closesOnClose)
                    root.close(undefined)
            }
        }
    }

    CorvatFlickable {
        id: bodyArea
        objectName: "dialogBody"
        y: header.height + 4
        width: parent.width
        height: Math.max(0, root.height - root.chromeHeight)
        contentWidth: width
        contentHeight: bodyColumn.implicitHeight
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: bodyColumn
            x: 24
            width: bodyArea.width - 48
            spacing: 12
        }
    }

    CorvatDivider {
        id: divider
        y: bodyArea.y + bodyArea.height + 20
        width: parent.width
    }

    Item {
        id: footer
        y: divider.y + divider.height
        width: parent.width
        height: (root.actions ? root.actions.height : 0) + 12 + 16
    }
}
