#pragma once

// The inside of CorvatModals that its tests reach; not part of the widgets' interface.

#include <QMarginsF>

class CorvatModalsPrivate {
public:
    // The system's insets of the window that surfaces keep clear of (none on a desktop,
    // where nothing sets them); routes opened later take it.
    static void setSafeArea(QMarginsF safeArea);
    static QMarginsF safeArea();
};
