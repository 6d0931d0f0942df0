pragma ComponentBehavior: Bound

import QtQuick
import Corvat

// The answer to "delete account" on a point: it has no personal account of its own;
// staff delete theirs in their own application or ask their administrator.
//   CorvatModals.showCorvatSheet(page, deletionSheet, {})  // Component { id: deletionSheet; CorvatDeviceAccountDeletionSheet {} }
CorvatSheet {
    id: sheet

    title: CorvatSharedTexts.p.text("deleteAccount")

    CorvatText {
        objectName: "deleteAccountDevice"
        width: parent ? parent.width : 0
        text: CorvatSharedTexts.p.text("deleteAccountDevice")
        font: CorvatTextScale.scaled.font(15)
        lineHeight: 1.4
        color: CorvatTheme.neutrals.textSecondary
        wrapMode: Text.Wrap
    }

    action: CorvatButton {
        objectName: "deleteAccountClose"
        label: CorvatSharedTexts.p.text("close")
        kind: "secondary"
        onPressed: sheet.close()
    }
}
