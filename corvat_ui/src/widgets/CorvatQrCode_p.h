#pragma once

// The inside of CorvatQrCode that its tests read; not part of the widgets' interface.

#include "widgets/CorvatQrCode.h"

class CorvatQrCodePrivate {
public:
    // How many times the picture has been made.
    static int paints(const CorvatQrCode &qr) { return qr.m_paints; }
};
