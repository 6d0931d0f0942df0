/*
 * Defines the logging categories and turns the exception being handled into a log line and a
 * pointer to pass on.
 */
#include "platform/CorvatLog.h"

// QtFatalMsg as the least level: nothing below a fatal error is written unless the rules
// say so.
Q_LOGGING_CATEGORY(corvatPlatform, "corvat.platform", QtFatalMsg)
Q_LOGGING_CATEGORY(corvatNet, "corvat.net", QtFatalMsg)
Q_LOGGING_CATEGORY(corvatI18n, "corvat.i18n", QtFatalMsg)
Q_LOGGING_CATEGORY(corvatConnect, "corvat.connect", QtFatalMsg)
Q_LOGGING_CATEGORY(corvatTheme, "corvat.theme", QtFatalMsg)
Q_LOGGING_CATEGORY(corvatBrand, "corvat.brand", QtFatalMsg)
Q_LOGGING_CATEGORY(corvatWidgets, "corvat.widgets", QtFatalMsg)
Q_LOGGING_CATEGORY(corvatUpdate, "corvat.update", QtFatalMsg)

QString caughtErrorText()
{
    try {
        // Rethrown only to learn its type; with no exception being handled this ends the program.
        throw;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("an error that is not a std::exception");
    }
}

// With the category's warnings off, the text is not even built; the exception is returned either
// way.
std::exception_ptr recordCaught(const QLoggingCategory &(*category)(), const char *doing)
{
    qCWarning(category) << doing << "failed:" << caughtErrorText();
    return std::current_exception();
}
