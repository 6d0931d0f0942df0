import QtQuick
import Corvat

// The authenticator enrolment data: the QR code of otpauthUri (184 across, black on a
// white rounded square with a 12 margin, level L), the key as received with a button
// that copies it without spaces, and the account line. copied(text) asks the screen to
// put the text on the clipboard.
//   CorvatTotpSetupView { uri: state.totpUri; key: state.totpKey; account: state.totpAccount
//                         onCopy: text => screen.copy(text) }
Column {
    id: root

    signal copy(string text)

    property string uri: ""
    property string key: ""
    property string account: ""
    readonly property var t: CorvatSharedTexts.t

    width: parent ? parent.width : 320
    spacing: 12

    CorvatQrCode {
        objectName: "totpQr"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 184
        height: 184
        text: root.uri
        color: "#000000"
        background: "#FFFFFF"
        radius: 12
        margin: 12
        Accessible.role: Accessible.Graphic
        Accessible.name: root.t.enrolTitle
    }

    Column {
        width: parent.width
        spacing: 0
        CorvatFieldLabel { text: root.t.totpKey }
        Row {
            width: parent.width
            spacing: 12
            TextEdit {
                id: keyText
                objectName: "totpKey"
                width: parent.width - copyKey.width - 12
                anchors.verticalCenter: parent.verticalCenter
                text: root.key
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: CorvatTextScale.scaled.font(18, 600)
                Component.onCompleted: font.letterSpacing = 1.5
                color: CorvatTheme.neutrals.text
                selectionColor: CorvatTheme.textField.selectionColor
                selectedTextColor: CorvatTheme.textField.selectedTextColor
            }
            CorvatButton {
                id: copyKey
                objectName: "copyTotpKey"
                kind: "secondary"
                icon: "copy"
                label: root.t.copy
                wide: false
                onPressed: root.copy(root.key.replace(/ /g, ""))
            }
        }
    }

    CorvatText {
        width: parent.width
        text: CorvatSharedTexts.p.totpAccount(root.account)
        font: CorvatTextScale.scaled.font(14)
        color: CorvatTheme.neutrals.textSecondary
        wrapMode: Text.Wrap
    }
}
