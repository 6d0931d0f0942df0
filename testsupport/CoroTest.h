#pragma once

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

// Runs a task to completion on the test's event loop and hands back its result,
// rethrowing what it threw. Fails the test (throws) when it does not end in time.
void runEventLoopUntil(const std::function<bool()> &done, std::chrono::milliseconds limit);

template<typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    std::optional<T> result;
    std::exception_ptr error;
    bool finished = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    };
    auto running = runner();
    runEventLoopUntil([&] { return finished; }, limit);
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    std::exception_ptr error;
    bool finished = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    };
    auto running = runner();
    runEventLoopUntil([&] { return finished; }, limit);
    if (error)
        std::rethrow_exception(error);
}
