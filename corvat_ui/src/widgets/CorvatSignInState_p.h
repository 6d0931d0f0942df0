#pragma once

// The inside of CorvatSignInState that its tests read; not part of the widgets'
// interface.

#include "widgets/CorvatSignInState.h"

#include <QMap>
#include <QString>

class CorvatSignInStatePrivate {
public:
    // The field errors shown, by field name.
    static const QMap<QString, QString> &fieldErrorMap(const CorvatSignInState &state) { return state.m_fieldErrors; }
};
