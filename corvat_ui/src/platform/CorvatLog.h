#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// The shared library's logging categories, one per area. The point writes no log of its
// own: every category is off by default, and a support engineer turns one on with
// QT_LOGGING_RULES, e.g. QT_LOGGING_RULES="corvat.*=true" or "corvat.update.debug=true".
// A caught error that is not handled by name is recorded here, never dropped in silence.
Q_DECLARE_LOGGING_CATEGORY(corvatPlatform)
Q_DECLARE_LOGGING_CATEGORY(corvatNet)
Q_DECLARE_LOGGING_CATEGORY(corvatI18n)
Q_DECLARE_LOGGING_CATEGORY(corvatConnect)
Q_DECLARE_LOGGING_CATEGORY(corvatTheme)
Q_DECLARE_LOGGING_CATEGORY(corvatBrand)
Q_DECLARE_LOGGING_CATEGORY(corvatWidgets)
Q_DECLARE_LOGGING_CATEGORY(corvatUpdate)

// What the error being handled says, for a record: what() of a std::exception, else
// that it is of another kind. Call it only inside a catch block.
QString caughtErrorText();

// Records the error being handled in `category` as the failure of `doing` and gives it
// back, to be passed on or shown. Call it only inside a catch block:
//   catch (...) { error = recordCaught(corvatConnect, "the sign-in"); }
std::exception_ptr recordCaught(const QLoggingCategory &(*category)(), const char *doing);
