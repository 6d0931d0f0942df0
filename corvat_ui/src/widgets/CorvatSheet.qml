pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// The common shape of a sheet's content: the title (22 bold) beside a round close
// button, then each part 14 below the one before, then the main button (`action`, a
// CorvatButton) 16 below. It scrolls when it does not fit and is lifted by the
// on-screen keyboard.
//   Component { id: settings
//       CorvatSheet { title: texts.t.settings
//           CorvatLanguageSwitch { language: lang; large: true }
//           CorvatNavGroup { ... }
//           action: CorvatButton { label: texts.t.close; onPressed: close() } } }
//   CorvatModals.showCorvatSheet(page, settings, {})
Item {
    id: root
    // The shared texts, a map by name (tst_qml_texts checks every name used).
    readonly property var t: CorvatSharedTexts.t

    property string title: ""
    default property alias parts: partsColumn.data
    property Item action: null
    property CorvatSheetRoute route: null
    // Qt.inputMethod is a QInputMethod, which qmllint 6.4 knows only as a QObject.
    readonly property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0 // qmllint disable type

    function close(value) {
        if (route)
            route.close(value)
    }

    implicitWidth: 440
    implicitHeight: column.implicitHeight + 20 + keyboardHeight

    onActionChanged: {
        if (action) {
            action.parent = actionHolder
            action.y = 2
            action.width = Qt.binding(() => actionHolder.width)
        }
    }

    CorvatFlickable {
        id: scroller
        objectName: "sheetScroll"
        width: parent.width
        height: Math.max(0, parent.height - root.keyboardHeight)
        contentWidth: width
        contentHeight: column.implicitHeight + 20
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: column
            x: 20
            width: scroller.width - 40
            spacing: 14

            Item {
                width: parent.width
                height: Math.max(titleText.implicitHeight, closeButton.height)

                CorvatText {
                    id: titleText
                    objectName: "sheetTitle"
                    width: parent.width - 12 - closeButton.width
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: root.title
                    font: CorvatTextScale.scaled.font(22, 700)
                    color: CorvatTheme.neutrals.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                }
                CorvatRoundButton {
                    id: closeButton
                    objectName: "sheetClose"
                    x: parent.width - width
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "close"
                    label: root.t.close
                    onPressed: if (root.route && root.route.canClose) root.close(undefined)
                }
            }

            Column {
                id: partsColumn
                width: parent.width
                spacing: 14
                visible: children.length > 0
            }

            Item {
                id: actionHolder
                width: parent.width
                height: root.action ? root.action.height + 2 : 0
                visible: root.action !== null
            }
        }
    }
}
