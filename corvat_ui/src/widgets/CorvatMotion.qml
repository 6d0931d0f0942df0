pragma Singleton
import QtQuick
import Corvat

// Motion as QML reads it. A binding that calls of() re-evaluates when reduced changes.
QtObject {
    readonly property bool reduced: CorvatMotionState.reduced

    // Zero when motion is reduced, otherwise the duration given (milliseconds).
    function of(milliseconds: real): real {
        return reduced ? 0 : milliseconds
    }
}
