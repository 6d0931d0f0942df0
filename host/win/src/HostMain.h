#pragma once

#include "Engine.h"

#include <string>
#include <vector>

// The program from start to exit, on the calling (main) thread; returns the exit code:
// 0 when the window was closed, 1 when it could not be made.
int runHost(Engine &engine);

// UTF-16 to UTF-8; empty when the text does not convert (a lone surrogate).
std::string utf8Of(const wchar_t *text);
// The process's command-line arguments without the program, each as UTF-8.
std::vector<std::string> commandLineArguments();
// The folder of the running program, without a trailing separator.
std::wstring programFolder();
