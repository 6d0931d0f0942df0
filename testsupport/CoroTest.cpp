#include "CoroTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <stdexcept>

void runEventLoopUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // A short wake-up keeps the loop from sleeping past the moment the task ends
    // when the last thing it did posted no event.
    QTimer wake;
    wake.setInterval(10);
    wake.start();
    while (!done()) {
        if (deadline.hasExpired())
            throw std::runtime_error("the task did not finish in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
