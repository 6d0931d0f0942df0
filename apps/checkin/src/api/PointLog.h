#pragma once

#include <QLoggingCategory>

// The point's logging categories, one per area. The point writes no log of its own: every
// category is off by default, and a support engineer turns one on with QT_LOGGING_RULES,
// e.g. QT_LOGGING_RULES="tarvo.*=true". A caught error that is not handled by name is
// recorded here, never dropped in silence.
Q_DECLARE_LOGGING_CATEGORY(tarvoApi)
Q_DECLARE_LOGGING_CATEGORY(tarvoState)
Q_DECLARE_LOGGING_CATEGORY(tarvoUi)
Q_DECLARE_LOGGING_CATEGORY(tarvoApp)
