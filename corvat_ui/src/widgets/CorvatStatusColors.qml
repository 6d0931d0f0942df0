import QtQuick
import Corvat

// The theme's colour pair of a kind of status (CorvatStatus.attention, ...):
// foreground and background.
QtObject {
    property int status: CorvatStatus.attention
    readonly property var pair: status === CorvatStatus.info ? CorvatTheme.info
                              : status === CorvatStatus.danger ? CorvatTheme.danger
                              : status === CorvatStatus.neutral ? CorvatTheme.neutral
                              : status === CorvatStatus.brand ? CorvatTheme.brand
                              : CorvatTheme.attention
    readonly property color foreground: pair.foreground
    readonly property color background: pair.background
}
