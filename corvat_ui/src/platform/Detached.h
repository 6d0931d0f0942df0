#pragma once

#include <QCoroTask>

#include <utility>

// Starts an operation without waiting for it. Its top level swallows whatever it
// throws, so nothing ever reaches the event loop.
inline void runDetached(QCoro::Task<> task)
{
    [](QCoro::Task<> running) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
        }
    }(std::move(task));
}
