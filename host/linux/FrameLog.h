#pragma once

class QQuickWindow;

// For measuring the program from outside (scripts/bench.sh): when the environment's
// TARVO_FRAME_LOG names a file, every frame the window puts on screen appends a line
//
//     <milliseconds since the epoch> <code>
//
// where <code> is a short digest of the content of the QR code on screen in that frame
// (the item named "qr"), or "-" when none is shown. Without the variable it does nothing.
void attachFrameLog(QQuickWindow *window);
