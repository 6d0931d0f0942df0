import QtQuick
import Corvat

// The theme's colour pair of a kind of status (CorvatStatus.Attention, ...):
// foreground and background.
QtObject {
    property int status: CorvatStatus.Attention
    readonly property var pair: status === CorvatStatus.Info ? CorvatTheme.info
                              : status === CorvatStatus.Danger ? CorvatTheme.danger
                              : status === CorvatStatus.Neutral ? CorvatTheme.neutral
                              : status === CorvatStatus.Brand ? CorvatTheme.brand
                              : CorvatTheme.attention
    readonly property color foreground: pair.foreground
    readonly property color background: pair.background
}
