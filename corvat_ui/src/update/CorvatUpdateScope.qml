pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvat

// Wraps every screen of the application: the test-server bar and the update bar above
// the screens, and, while the installer starts or the server no longer accepts this
// version, a cover over the whole window. Under a cover the screens stay alive and keep
// their state, but nothing of them (nor of a dialog or sheet over them) can be seen,
// focused or reached by assistive technology.
//   CorvatUpdateScope { anchors.fill: parent; update: updateController
//       StackView { ... } }
CorvatUpdateScopeBase {
    id: scope

    default property alias child: content.data
    readonly property CorvatUpdateViewModel look: CorvatUpdateViewModel { update: scope.update }
    readonly property string coverName: look.cover

    cover: coverLoader.item ? coverLoader : null
    pages: content

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0
        visible: scope.coverName === ""
        enabled: visible

        CorvatTestServerBar {
            visible: scope.look.testServer
            Layout.fillWidth: true
        }
        CorvatUpdateBar {
            update: scope.update
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }
        Item {
            id: content
            objectName: "update-scope-content"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    // Over the whole window, above the dialogs and sheets too.
    Loader {
        id: coverLoader
        parent: scope.Window.contentItem ? scope.Window.contentItem : scope
        anchors.fill: parent
        z: 1000000
        active: scope.coverName !== ""
        focus: active
        source: scope.coverName === "launch" ? "CorvatUpdateLaunchScreen.qml" : "CorvatUpdateRequiredScreen.qml"
    }
    // The required cover tells of this scope's controller.
    Binding {
        target: coverLoader.item as CorvatUpdateRequiredScreen
        property: "update"
        value: scope.update
    }
}
