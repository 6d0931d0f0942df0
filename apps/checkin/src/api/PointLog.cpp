#include "api/PointLog.h"

// QtFatalMsg as the least level: nothing below a fatal error is written unless the rules
// say so.
Q_LOGGING_CATEGORY(tarvoApi, "tarvo.api", QtFatalMsg)
Q_LOGGING_CATEGORY(tarvoState, "tarvo.state", QtFatalMsg)
Q_LOGGING_CATEGORY(tarvoUi, "tarvo.ui", QtFatalMsg)
Q_LOGGING_CATEGORY(tarvoApp, "tarvo.app", QtFatalMsg)
