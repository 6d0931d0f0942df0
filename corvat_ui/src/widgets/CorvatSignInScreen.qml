import QtQuick
import Corvat

// The screen on which an administrator signs in to bind the computer: phone and
// password, choice of network, authenticator code, authenticator set-up, backup codes,
// help for a forgotten password and new password. Its state (CorvatSignInState) holds
// the step, the typed texts and the replies; the owner gives the state its onSignIn
// (ready(state) tells when) and the view only shows the state and calls it.
//   CorvatSignInScreen { caption: ...; heading: ...; intro: ...; language: appLanguage
//                        networkName: link.name; hasLink: true; canLeaveNetwork: true
//                        onReady: state => actions.attachSignIn(state)
//                        onSettings: openSettings(); onNotMyNetwork: leave() }
CorvatEntryLayout {
    id: screen

    signal ready(CorvatSignInState state)
    signal notMyNetwork()

    property string heading: ""
    property string intro: ""
    // The joined network: its name and logo bytes (hasLink), or a logo without a link.
    property bool hasLink: false
    property string networkName: ""
    property var networkLogo
    property var logo
    property bool canLeaveNetwork: false
    property string notice: ""
    readonly property alias state: signIn
    // The field errors, a map by field name.
    readonly property var _fieldErrors: signIn.fieldErrors
    readonly property var t: CorvatSharedTexts.t
    readonly property bool desktop: Qt.platform.os !== "android" && Qt.platform.os !== "ios"

    objectName: "signInScreen"
    maxWidth: 400
    settingsEnabled: signIn.step === CorvatSignInState.Password
    bottomLink: linkItem

    // Puts the text on the clipboard and says so for 2 s.
    function copy(text: string): void {
        CorvatClipboard.setText(text)
        snack.hide()
        snack.show(screen.t.copied, 2000)
    }

    CorvatSignInState {
        id: signIn
        language: screen.language ? screen.language.value : "ru"
        // Qt.callLater is a method; qmllint 6.4 takes it for a QJSValue property.
        onCodeErrorShown: Qt.callLater(() => { if (stepLoader.item && stepLoader.item.focusCode) stepLoader.item.focusCode() }) // qmllint disable type
    }
    Component.onCompleted: screen.ready(signIn)
    // A new step is placed in the middle again; an error line within a step moves nothing.
    readonly property int _step: signIn.step
    on_StepChanged: screen.recentre()

    CorvatQuietLink {
        id: linkItem
        objectName: "notMyNetwork"
        visible: screen.canLeaveNetwork && signIn.step === CorvatSignInState.Password
        enabled: !signIn.busy
        text: screen.t.notMyNetwork
        onPressed: {
            screen._focusFirstField = true
            screen.notMyNetwork()
        }
    }
    // Once the network is left the link goes; the focus goes to the first field of what
    // follows instead of getting lost with it.
    property bool _focusFirstField: false
    onHasLinkChanged: {
        if (!hasLink && _focusFirstField && screen.desktop) {
            _focusFirstField = false
            // Qt.callLater is a method; qmllint 6.4 takes it for a QJSValue property.
            Qt.callLater(() => { if (stepLoader.item && stepLoader.item.focusFirst) stepLoader.item.focusFirst() }) // qmllint disable type
        }
    }

    // Header
    CorvatText {
        objectName: "signInHeading"
        width: parent.width
        text: screen.heading
        font: CorvatTextScale.scaled.font(22, 700)
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 10 }
    Row {
        visible: screen.hasLink
        width: parent.width
        spacing: 12
        CorvatNetworkMark {
            id: mark
            name: screen.networkName
            logo: screen.hasLink ? screen.networkLogo : undefined
            size: 40
        }
        CorvatText {
            objectName: screen.hasLink ? "signInSubtitle" : ""
            width: parent.width - mark.width - 12
            anchors.verticalCenter: parent.verticalCenter
            text: CorvatSharedTexts.p.network(screen.networkName)
            font: CorvatTextScale.scaled.font(15, 500)
            color: CorvatTheme.neutrals.textSecondary
            wrapMode: Text.Wrap
        }
    }
    Column {
        visible: !screen.hasLink
        width: parent.width
        spacing: 10
        NetworkLogo {
            visible: screen.logo !== undefined && screen.logo !== null
            logo: screen.logo
            size: 40
            Accessible.name: screen.t.networkLogo
        }
        CorvatText {
            objectName: screen.hasLink ? "" : "signInSubtitle"
            width: parent.width
            text: screen.intro
            font: CorvatTextScale.scaled.font(15)
            lineHeight: 1.4
            color: CorvatTheme.neutrals.textSecondary
            wrapMode: Text.Wrap
        }
    }
    Item { width: 1; height: 12; visible: noticeNote.visible }
    CorvatNote {
        id: noticeNote
        objectName: "signInNotice"
        width: parent.width
        visible: signIn.step === CorvatSignInState.Password && screen.notice.length > 0
        text: screen.notice
    }
    Item { width: 1; height: 24 }

    Loader {
        id: stepLoader
        width: parent.width
        sourceComponent: [passwordStep, chooseStep, codeStep, enrolStep, codesStep, forgotStep, newPasswordStep][signIn.step]
    }

    // Qt 6.4 cannot make a bound component from a Loader ("Cannot instantiate bound
    // component outside its creation context"), so this file is not Bound, and qmllint
    // cannot tell that the components below reach the document's ids.
    // qmllint disable unqualified
    // Pieces of the steps
    component TitleBlock: Column {
        property string title: ""
        property string text: ""
        property string networkLine: ""
        property string textName: ""
        width: parent ? parent.width : 320
        spacing: 8
        CorvatText {
            objectName: "codeNetwork"
            visible: parent.networkLine.length > 0
            width: parent.width
            text: parent.networkLine.length > 0 ? CorvatSharedTexts.p.network(parent.networkLine) : ""
            font: CorvatTextScale.scaled.font(14, 500)
            color: CorvatTheme.neutrals.textMuted
            wrapMode: Text.Wrap
        }
        CorvatText {
            objectName: parent.textName
            width: parent.width
            text: parent.title
            font: CorvatTextScale.scaled.font(22, 700)
            wrapMode: Text.Wrap
        }
        CorvatText {
            visible: parent.text.length > 0
            width: parent.width
            text: parent.text
            font: CorvatTextScale.scaled.font(15)
            lineHeight: 1.4
            color: CorvatTheme.neutrals.textSecondary
            wrapMode: Text.Wrap
        }
    }

    component Problem: Column {
        property bool retry: false
        width: parent ? parent.width : 320
        visible: signIn.hasFailure && !signIn.failureAtFields
        topPadding: 16
        CorvatEntryProblem {
            text: signIn.failureMessage
            retryable: parent.retry && signIn.failureConnection && !signIn.busy
            onRetry: signIn.startSubmit()
        }
    }

    component Gap: Item { width: 1; property real size: 16; height: size }

    Component {
        id: passwordStep
        Column {
            width: parent ? parent.width : 320
            function focusFirst(): void { phone.forceActiveFocus() }
            CorvatFieldLabel { text: screen.t.phoneNumber }
            CorvatPhoneField {
                id: phone
                objectName: "login"
                width: parent.width
                enabled: !signIn.busy
                shown: signIn.phone
                onEdited: text => signIn.phone = text
                focus: screen.desktop
                Keys.onReturnPressed: password.forceActiveFocus()
                Keys.onEnterPressed: password.forceActiveFocus()
                KeyNavigation.tab: password
                // Qt.callLater is a method; qmllint 6.4 takes it for a QJSValue property.
                Component.onCompleted: if (screen.desktop) Qt.callLater(() => phone.forceActiveFocus()) // qmllint disable type
            }
            Gap {}
            CorvatFieldLabel { text: screen.t.password }
            CorvatPasswordField {
                id: password
                objectName: "password"
                width: parent.width
                enabled: !signIn.busy
                value: signIn.password
                onEdited: text => signIn.password = text
                shown: signIn.passwordShown
                onToggle: signIn.togglePassword()
                errorText: signIn.failureAtFields ? signIn.failureMessage : ""
                Keys.onReturnPressed: signIn.startSubmit()
                Keys.onEnterPressed: signIn.startSubmit()
            }
            Problem { retry: true }
            Gap { size: 20 }
            CorvatButton {
                objectName: "signIn"
                label: signIn.busy ? screen.t.signingIn : screen.t.signIn
                busy: signIn.busy
                enabled: !signIn.busy
                onPressed: signIn.startSubmit()
            }
            Gap { size: 8 }
            CorvatQuietLink {
                objectName: "forgotPassword"
                text: screen.t.forgotPassword
                enabled: !signIn.busy
                onPressed: signIn.goForgot()
            }
        }
    }

    Component {
        id: chooseStep
        Column {
            width: parent ? parent.width : 320
            spacing: 0
            TitleBlock { title: screen.t.chooseNetworkTitle; text: screen.t.chooseNetworkText }
            Gap { size: 20 }
            Column {
                width: parent.width
                spacing: 10
                Repeater {
                    model: signIn.networks
                    CorvatPressable {
                        id: card
                        required property var modelData
                        required property int index
                        objectName: "network-" + index
                        width: parent.width
                        height: Math.max(64, cardRow.implicitHeight + 24)
                        borderRadius: 14
                        enabled: !signIn.busy
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.name
                        onTap: signIn.startPick(index)
                        Rectangle {
                            radius: 14
                            color: CorvatTheme.neutrals.surface
                            border.width: 1
                            border.color: CorvatTheme.neutrals.border
                            Row {
                                id: cardRow
                                x: 14
                                width: parent.width - 28
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 12
                                CorvatNetworkMark {
                                    id: cardMark
                                    name: card.modelData.name
                                    logo: card.modelData.logo
                                    size: 40
                                }
                                CorvatText {
                                    width: parent.width - cardMark.width - chevron.width - 24
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: card.modelData.name
                                    font: CorvatTextScale.scaled.font(16, 600)
                                    wrapMode: Text.Wrap
                                }
                                CorvatIcon {
                                    id: chevron
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chevron"
                                    size: 20
                                    color: CorvatTheme.neutrals.textMuted
                                }
                            }
                        }
                    }
                }
            }
            Problem {}
            Gap { size: 16 }
            CorvatButton {
                objectName: "chooseBack"
                kind: "secondary"
                label: screen.t.back
                enabled: !signIn.busy
                onPressed: signIn.goBack()
            }
        }
    }

    Component {
        id: codeStep
        Column {
            width: parent ? parent.width : 320
            TitleBlock { title: screen.t.codeTitle; text: screen.t.codeText; networkLine: signIn.replyNetworkName }
            Gap { size: 20 }
            CorvatCodeField {
                objectName: "signInCode"
                errorText: signIn.failureAtFields ? signIn.failureMessage : ""
                busy: signIn.busy
                allowBackup: true
                autofocus: true
                onSend: code => signIn.startSendCode(code)
                // Qt.callLater is a method; qmllint 6.4 takes it for a QJSValue property.
                Component.onCompleted: Qt.callLater(() => field.forceActiveFocus()) // qmllint disable type
            }
            Problem {}
            Gap { size: 16 }
            CorvatButton {
                objectName: "codeBack"
                kind: "secondary"
                label: screen.t.back
                enabled: !signIn.busy
                onPressed: signIn.goBack()
            }
        }
    }

    Component {
        id: enrolStep
        Column {
            width: parent ? parent.width : 320
            TitleBlock {
                title: screen.t.enrolTitle
                text: screen.t.enrolRequiredText + ". " + screen.t.enrolText
                networkLine: signIn.replyNetworkName
            }
            Gap { size: 20 }
            CorvatTotpSetupView {
                uri: signIn.totpUri
                key: signIn.totpKey
                account: signIn.totpAccount
                onCopy: text => screen.copy(text)
            }
            Gap { size: 20 }
            CorvatCodeField {
                objectName: "enrolCode"
                errorText: signIn.failureAtFields ? signIn.failureMessage : ""
                busy: signIn.busy
                allowBackup: false
                autofocus: false
                onSend: code => signIn.startSendCode(code)
            }
            Problem {}
            Gap { size: 16 }
            CorvatButton {
                objectName: "codeBack"
                kind: "secondary"
                label: screen.t.back
                enabled: !signIn.busy
                onPressed: signIn.goBack()
            }
        }
    }

    Component {
        id: codesStep
        Column {
            width: parent ? parent.width : 320
            TitleBlock { title: screen.t.backupTitle }
            Gap { size: 16 }
            CorvatBackupCodesView {
                codes: signIn.backupCodes
                onCopy: text => screen.copy(text)
            }
            Gap { size: 20 }
            CorvatButton {
                objectName: "backupSaved"
                label: screen.t.backupSaved
                enabled: !signIn.busy
                onPressed: signIn.startCodesSaved()
            }
        }
    }

    Component {
        id: forgotStep
        Column {
            width: parent ? parent.width : 320
            TitleBlock { title: screen.t.forgotTitle; text: screen.t.forgotText; textName: "forgotPasswordHelp" }
            Gap { size: 20 }
            CorvatButton {
                objectName: "forgotBack"
                kind: "secondary"
                label: screen.t.back
                onPressed: signIn.goForgotBack()
            }
        }
    }

    Component {
        id: newPasswordStep
        Column {
            id: newPasswordColumn
            width: parent ? parent.width : 320
            function focusCode(): void { codeInput.forceActiveFocus() }

            TitleBlock {
                title: screen.t.newPasswordTitle
                text: screen.t.newPasswordText
                networkLine: signIn.replyNetworkName
                textName: "newPasswordTitle"
            }
            Gap { size: 20 }
            CorvatFieldLabel { text: screen.t.newPasswordLabel }
            CorvatPasswordField {
                id: newPassword
                objectName: "newPassword"
                toggleName: "showNewPassword"
                width: parent.width
                enabled: !signIn.busy
                value: signIn.newPassword
                onEdited: text => signIn.newPassword = text
                shown: signIn.passwordShown
                onToggle: signIn.togglePassword()
                errorText: screen._fieldErrors.newPassword || ""
                Keys.onReturnPressed: repeat.forceActiveFocus()
                Keys.onEnterPressed: repeat.forceActiveFocus()
                KeyNavigation.tab: repeat
                // Qt.callLater is a method; qmllint 6.4 takes it for a QJSValue property.
                Component.onCompleted: if (screen.desktop) Qt.callLater(() => newPassword.forceActiveFocus()) // qmllint disable type
            }
            Gap { size: 6 }
            CorvatText {
                objectName: "newPasswordRules"
                width: parent.width
                text: screen.t.newPasswordRules
                font: CorvatTextScale.scaled.font(13)
                color: CorvatTheme.neutrals.textMuted
                wrapMode: Text.Wrap
            }
            Gap {}
            CorvatFieldLabel { text: screen.t.newPasswordAgain }
            CorvatPasswordField {
                id: repeat
                objectName: "newPasswordAgain"
                showToggle: false
                width: parent.width
                enabled: !signIn.busy
                value: signIn.repeat
                onEdited: text => signIn.repeat = text
                shown: signIn.passwordShown
                errorText: screen._fieldErrors.repeat || ""
                function go(): void { if (signIn.showCodeField) codeInput.forceActiveFocus(); else signIn.startSave() }
                Keys.onReturnPressed: go()
                Keys.onEnterPressed: go()
            }
            Column {
                width: parent.width
                visible: signIn.showCodeField
                Gap {}
                CorvatFieldLabel { text: screen.t.codeTitle }
                CorvatTextField {
                    id: codeInput
                    objectName: "newPasswordCode"
                    width: parent.width
                    enabled: !signIn.busy
                    text: signIn.code
                    onTextEdited: signIn.code = text
                    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                    errorText: screen._fieldErrors.code || ""
                    Keys.onReturnPressed: signIn.startSave()
                    Keys.onEnterPressed: signIn.startSave()
                }
            }
            Column {
                width: parent.width
                topPadding: 16
                visible: signIn.newPasswordMessage.length > 0 || (signIn.hasFailure && !signIn.failureAtFields)
                CorvatEntryProblem {
                    objectName: "newPasswordProblem"
                    text: signIn.newPasswordMessage.length > 0 ? signIn.newPasswordMessage : signIn.failureMessage
                }
            }
            Gap { size: 20 }
            CorvatButton {
                objectName: "saveNewPassword"
                label: signIn.busy ? screen.t.signingIn : screen.t.newPasswordSave
                busy: signIn.busy
                enabled: !signIn.busy
                onPressed: signIn.startSave()
            }
            Gap { size: 10 }
            CorvatButton {
                objectName: "newPasswordBack"
                kind: "secondary"
                label: screen.t.back
                enabled: !signIn.busy
                onPressed: signIn.goBack()
            }
        }
    }

    CorvatSnackBar {
        id: snack
        parent: screen
    }
}
