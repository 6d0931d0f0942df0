#pragma once

// The inside of CorvatBindPlaceState that its tests read; not part of the widgets'
// interface.

#include "widgets/CorvatBindPlaceState.h"

class CorvatBindPlaceStatePrivate {
public:
    // Whether a refusal is shown.
    static bool hasProblem(const CorvatBindPlaceState &state) { return state.m_problem.has_value(); }
};
