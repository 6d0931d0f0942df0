import QtQuick
import Corvat
import Checkin

// The root screen while the point is not bound: the unbound page after a revocation, the
// sign-in while no administrator is signed in, else the branch choice; each wired to the
// controller (BindScreenActions), the texts from the catalogues of the language in force.
//   BindScreen { controller: root.controller; texts: root.texts }
Item {
    id: bind

    required property PointController controller
    required property PointTexts texts
    readonly property var s: texts.t
    readonly property var common: texts.common.t

    objectName: "bindScreen"

    BindScreenActions {
        id: actions
        controller: bind.controller
    }

    // The connection settings page over the sign-in; the address typed decides the
    // server the next sign-in goes to.
    function openConnectionSettings() {
        return CorvatEntryPages.openCorvatConnectionSettings(bind, actions.settingsAddress(), bind.texts.language,
                                                             state => actions.attachSettings(state), bind.s.appTitle)
    }

    Loader {
        id: page
        anchors.fill: parent
        sourceComponent: bind.controller.revoked ? unbound
                       : !bind.controller.adminSignedIn ? signIn
                       : place
    }

    // Qt 6.4 cannot make a bound component from a Loader ("Cannot instantiate bound
    // component outside its creation context"), so this file is not Bound, and qmllint
    // cannot tell that the components below reach the document's ids.
    // qmllint disable unqualified
    Component {
        id: unbound
        CorvatUnboundScreen {
            caption: bind.s.appTitle
            heading: bind.common.deviceUnbound
            language: bind.texts.language
            onBindAgain: bind.controller.requestBindAgain()
        }
    }

    Component {
        id: signIn
        CorvatSignInScreen {
            caption: bind.s.appTitle
            heading: bind.common.bindPoint
            intro: bind.common.bindIntro
            language: bind.texts.language
            hasLink: bind.controller.networkLinked
            networkName: bind.controller.networkName
            networkLogo: actions.networkLogo
            canLeaveNetwork: bind.controller.networkLinked
            notice: bind.controller.notice
            onReady: state => actions.attachSignIn(state)
            onSettings: bind.openConnectionSettings()
            onNotMyNetwork: bind.controller.startLeaveNetwork()
        }
    }

    Component {
        id: place
        CorvatBindPlaceScreen {
            caption: bind.s.appTitle
            heading: bind.common.bindPoint
            adminName: bind.controller.adminName
            branches: bind.controller.branches
            pointNameLabel: bind.common.pointName
            pointNameHint: bind.common.pointNameHint
            language: bind.texts.language
            onReady: state => actions.attachPlace(state)
            onOtherAdmin: bind.controller.startOtherAdmin()
        }
    }
}
