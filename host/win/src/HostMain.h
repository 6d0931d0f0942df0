#pragma once

#include "Engine.h"

#include <chrono>
#include <string>
#include <vector>

// What the point is started with.
struct HostStart {
    std::vector<std::string> arguments; // for the engine, as UTF-8
    // Under a supervisor: the event the point sets at each frame, and how often it asks
    // the engine for one; empty when nobody watches.
    std::wstring frameEvent;
    std::chrono::milliseconds beat{10'000};
};

// The point from start to exit, on the calling (main) thread; returns the exit code:
// 0 when the window was closed, 1 when it could not be made.
int runHost(Engine &engine, const HostStart &start);

// UTF-16 to UTF-8; empty when the text does not convert (a lone surrogate).
std::string utf8Of(const wchar_t *text);
// The process's command-line arguments without the program, each as UTF-8.
std::vector<std::string> commandLineArguments();
// The folder of the running program, without a trailing separator.
std::wstring programFolder();
