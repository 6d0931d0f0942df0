pragma ComponentBehavior: Bound
import QtQuick
import Corvat

// The branch choice after an administrator has signed in: the branches as tiles (a single
// one selected at once), the point's name pre-filled with the hint's example, and the
// bind button, enabled once a branch is selected and the name is not blank. Its state
// (CorvatBindPlaceState) gets its onBind from the owner, which ready(state) tells.
//   CorvatBindPlaceScreen { caption: ...; heading: ...; adminName: ...; branches: [...]
//                           pointNameLabel: ...; pointNameHint: ...; language: appLanguage
//                           onReady: state => actions.attachPlace(state); onOtherAdmin: ... }
CorvatEntryLayout {
    id: screen

    signal ready(CorvatBindPlaceState state)
    signal otherAdmin()

    property string heading: ""
    property string adminName: ""
    property var branches: []
    property string pointNameLabel: ""
    property string pointNameHint: ""
    readonly property alias state: place
    readonly property var t: CorvatSharedTexts.t

    objectName: "bindPlaceScreen"
    maxWidth: 480
    bottomLink: otherLink

    CorvatBindPlaceState {
        id: place
        branches: screen.branches
        pointNameHint: screen.pointNameHint
    }
    Component.onCompleted: screen.ready(place)

    CorvatQuietLink {
        id: otherLink
        objectName: "bindOtherPerson"
        text: screen.t.bindOtherPerson
        enabled: !place.busy
        onPressed: screen.otherAdmin()
    }

    CorvatText {
        width: parent.width
        text: screen.heading
        font: CorvatTextScale.scaled.font(22, 700)
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 8 }
    CorvatText {
        objectName: "bindAdmin"
        width: parent.width
        text: CorvatSharedTexts.p.bindSignedInAs(screen.adminName)
        font: CorvatTextScale.scaled.font(15)
        color: CorvatTheme.neutrals.textSecondary
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 24 }

    Column {
        width: parent.width
        visible: place.branches.length > 0
        spacing: 0
        CorvatFieldLabel { text: "Филиал" }
        Column {
            width: parent.width
            spacing: 8
            Repeater {
                model: place.branches
                CorvatChoiceTile {
                    required property var modelData
                    objectName: "bindBranch-" + modelData.id
                    width: parent.width
                    label: modelData.name
                    selected: place.selectedBranch === modelData.id
                    enabled: !place.busy
                    onTap: place._pick(modelData.id)
                }
            }
        }
        Item { width: 1; height: 20 }
        CorvatFieldLabel { text: screen.pointNameLabel }
        CorvatTextField {
            id: nameField
            objectName: "bindName"
            width: parent.width
            enabled: !place.busy
            placeholderText: screen.pointNameHint
            text: place.pointName
            onTextEdited: place.pointName = text
            Keys.onReturnPressed: place.startBind()
            Keys.onEnterPressed: place.startBind()
        }
    }

    CorvatCallout {
        width: parent.width
        visible: place.branches.length === 0
        status: CorvatStatus.Attention
        title: screen.t.bindNoBranches
    }

    Column {
        width: parent.width
        topPadding: 16
        visible: place.problemText.length > 0
        CorvatEntryProblem {
            objectName: "bindProblem"
            text: place.problemText
        }
    }
    Item { width: 1; height: 20 }
    CorvatButton {
        objectName: "bind"
        label: place.busy ? screen.t.binding : screen.t.bindAction
        busy: place.busy
        enabled: !place.busy && place.ready
        onPressed: place.startBind()
    }
}
