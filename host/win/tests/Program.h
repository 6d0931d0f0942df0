/*
 * Runs the program as a separate process and reads back what it did. A test calls layOut(), then
 * start(), then waitForReport(), picks values with first() or windowOf(), and finishes with
 * exitCode(), which releases the process handle. The report path and engine mode travel through
 * this process's environment, which the child inherits, so each start() overwrites those of the
 * one before.
 */
#pragma once

// tarvo_checkin.exe started as a process by the tests: laid out with the test engine as
// data\tarvo_engine.dll in a folder of its own, what the engine reports, its exit code.

#include "HostMain.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace program {

inline const std::wstring here = programFolder();
constexpr const wchar_t *mutexName = L"TarvoApp-checkin";

// A fresh folder with the program and, when asked, the test engine in data\.
inline std::wstring layOut(const std::wstring &name, bool withEngine)
{
    const std::wstring folder = here + L"\\run-" + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\data").c_str(), nullptr);
    // The folder may remain from an earlier run; without this, a layout asked for without an
    // engine could still find the old one.
    DeleteFileW((folder + L"\\data\\tarvo_engine.dll").c_str());
    CopyFileW((here + L"\\tarvo_checkin.exe").c_str(), (folder + L"\\tarvo_checkin.exe").c_str(), FALSE);
    if (withEngine)
        CopyFileW((here + L"\\tarvo_engine.dll").c_str(), (folder + L"\\data\\tarvo_engine.dll").c_str(), FALSE);
    return folder;
}

// Has no destructor: the handle stays open until exitCode() closes it. process is null when the
// program could not be started.
struct Running {
    HANDLE process = nullptr;
    std::wstring report;
};

inline Running start(const std::wstring &folder, const std::wstring &arguments, const wchar_t *engineMode = nullptr,
                     const std::wstring &reportName = L"report.txt")
{
    Running running;
    running.report = folder + L"\\" + reportName;
    // Removes an old report so that waitForReport() cannot read the results of an earlier start.
    DeleteFileW(running.report.c_str());
    SetEnvironmentVariableW(L"TARVO_TEST_REPORT", running.report.c_str());
    // A null mode deletes the variable, so a mode set by an earlier start does not carry over.
    SetEnvironmentVariableW(L"TARVO_TEST_ENGINE", engineMode);
    const std::wstring program = folder + L"\\tarvo_checkin.exe";
    // The quotes keep a path with spaces as one argument. The string must be writable, because
    // CreateProcessW may change the command line it is given.
    std::wstring commandLine(1, L'"');
    commandLine.append(program).append(L"\" ").append(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &info)) {
        CloseHandle(info.hThread);
        running.process = info.hProcess;
    }
    return running;
}

// The report's lines as key → values, once the program has written it.
inline std::multimap<std::string, std::string> waitForReport(const Running &running, DWORD milliseconds = 15000)
{
    std::multimap<std::string, std::string> lines;
    const ULONGLONG end = GetTickCount64() + milliseconds;
    FILE *file = nullptr;
    while (!(file = _wfopen(running.report.c_str(), L"rb"))) {
        // Gives up at the time limit or once the process has ended; the caller then gets an empty
        // map.
        if (GetTickCount64() > end || WaitForSingleObject(running.process, 0) == WAIT_OBJECT_0)
            return lines;
        Sleep(20);
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        // Splits at the first space only: "size 800 600" becomes key "size" with value "800 600".
        // A line without a space becomes a key with an empty value.
        const size_t space = line.find(' ');
        lines.emplace(line.substr(0, space), space == std::string::npos ? std::string() : line.substr(space + 1));
    }
    std::fclose(file);
    return lines;
}

inline std::string first(const std::multimap<std::string, std::string> &lines, const std::string &key)
{
    const auto it = lines.find(key);
    return it == lines.end() ? std::string("<none>") : it->second;
}

inline HWND windowOf(const std::multimap<std::string, std::string> &lines)
{
    const std::string handle = first(lines, "window");
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(handle.c_str(), nullptr, 10)));
}

inline DWORD exitCode(Running &running, DWORD milliseconds = 15000)
{
    // Returned when the process does not end in time. The 99 is given to the terminated process
    // but not read back, so a timeout shows as 259.
    DWORD code = 259;
    if (WaitForSingleObject(running.process, milliseconds) == WAIT_OBJECT_0)
        GetExitCodeProcess(running.process, &code);
    else
        TerminateProcess(running.process, 99);
    CloseHandle(running.process);
    running.process = nullptr;
    return code;
}

inline bool mutexExists()
{
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, mutexName);
    if (!mutex)
        return false;
    // Closed at once, since an open handle would itself keep the mutex in existence and falsify
    // later checks.
    CloseHandle(mutex);
    return true;
}

} // namespace program
