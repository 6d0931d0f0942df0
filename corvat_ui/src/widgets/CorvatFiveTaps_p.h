#pragma once

// The inside of CorvatFiveTaps that its tests reach; not part of the widgets' interface.

#include "widgets/CorvatFiveTaps.h"

#include <utility>

class CorvatFiveTapsPrivate {
public:
    // Tests pass their own clock.
    static void setClock(CorvatFiveTaps &taps, CorvatFiveTaps::Clock clock) { taps.m_clock = std::move(clock); }
};
