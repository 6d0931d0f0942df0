import QtQuick
import QtQuick.Window
import Corvat
import Checkin

// The root of the screens: the window with the look of the theme in force, its title in
// the language in force, and the home page that shows the loading page, the page of an
// unbound point (the bind screen) or the point screen, chosen again on every change of the controller.
//   made by the start-up with controller, frame, texts and update
Window {
    id: root

    required property PointController controller
    required property CheckinFrame frame
    required property PointTexts texts
    // The texts, a map by name (tst_qml_texts checks every name used).
    readonly property var t: texts.t
    // The update controller; without one (in tests of the pages) no bar and no cover.
    property CorvatUpdate update: null

    title: frame.title
    color: CorvatTheme.neutrals.canvas
    width: 1280
    height: 800
    visible: false

    // A change of the look fades from a picture of the old one over 200 ms (at once
    // when motion is reduced): the picture is taken with the next frame, then the new
    // look comes into force under it and the picture fades out.
    property bool lookPending: false
    property bool keepingOldLook: false

    Connections {
        target: root.frame
        function onLookChanged() {
            if (CorvatMotion.of(200) === 0 || !root.visible) {
                root.frame.applyTheme()
                return
            }
            // Shown at once: it shows what is under it until the new look comes.
            root.keepingOldLook = true
            oldLook.opacity = 1
            oldLook.scheduleUpdate()
            root.lookPending = true
        }
    }

    Connections {
        target: root
        enabled: root.lookPending
        function onFrameSwapped() {
            root.lookPending = false
            root.frame.applyTheme()
            fade.restart()
        }
    }

    // Every page runs under the theme that the frame puts in force through the system
    // bars' wrapping, and inside the update scope: the test-server and update bars above
    // the pages, the update covers over the whole window.
    CorvatUpdateScope {
        id: updates
        objectName: "updateScope"
        anchors.fill: parent
        update: root.update

        Item {
            id: home
            objectName: "home"
            anchors.fill: parent
            focus: true
            // The root can never be left: the back action does nothing.
            Keys.onBackPressed: event => event.accepted = true

            Loader {
                id: page
                anchors.fill: parent
                sourceComponent: root.controller.loading ? loadingPage
                               : !root.controller.bound ? unboundPage
                               : pointPage
            }
        }
    }

    ShaderEffectSource {
        id: oldLook
        objectName: "oldLook"
        anchors.fill: parent
        // Holds a picture only while the look changes.
        sourceItem: root.keepingOldLook ? updates : null
        live: false
        opacity: 0
    }

    NumberAnimation {
        id: fade
        objectName: "lookFade"
        target: oldLook
        property: "opacity"
        from: 1
        to: 0
        duration: 200
        onFinished: {
            oldLook.opacity = 0
            root.keepingOldLook = false
        }
    }

    // Qt 6.4 cannot make a bound component from a Loader ("Cannot instantiate bound
    // component outside its creation context"), so this file is not Bound, and qmllint
    // cannot tell that the components below reach the document's ids.
    // qmllint disable unqualified
    Component {
        id: loadingPage

        Rectangle {
            objectName: "loadingPage"
            color: CorvatTheme.neutrals.canvas

            TarvoLogo {
                anchors.centerIn: parent
                width: implicitWidth
                height: implicitHeight
                app: TarvoApp.Checkin
                layout: TarvoLayout.Vertical
                size: 48
                link: CorvatLink.Syncing
                label: root.t.appTitle
                language: root.texts.code
            }
        }
    }

    // The bind screen, with all it brings (the sign-in, the choice of the place), is
    // loaded by its name, and only while the point is not bound: a bound point, which
    // shows its screen for years, never loads it.
    Component {
        id: unboundPage

        Loader {
            Component.onCompleted: setSource("BindScreen.qml", { controller: root.controller, texts: root.texts })
        }
    }

    Component {
        id: pointPage

        PointScreen {
            controller: root.controller
            texts: root.texts
        }
    }
}
