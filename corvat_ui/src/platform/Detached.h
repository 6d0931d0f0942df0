#pragma once

#include "platform/CorvatLog.h"

#include <QCoroTask>

#include <utility>

// Starts an operation without waiting for it. Its top level records whatever it throws
// (in corvat.platform), so nothing ever reaches the event loop.
inline void runDetached(QCoro::Task<> task)
{
    [](QCoro::Task<> running) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            recordCaught(corvatPlatform, "an operation run in the background");
        }
    }(std::move(task));
}
