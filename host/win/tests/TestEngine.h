#pragma once

// An engine for the tests: its view is a plain child window that reports its first
// frame a short while after the host asks for a redraw.

#include "Engine.h"

struct TestEngineOptions {
    bool failView = false;            // createView gives nothing
    UINT dpi = 0;                     // what monitorDpi answers; 0 asks the system
    UINT firstFrameMs = 20;           // from forceRedraw to the first frame
    bool hangAfterFirstFrame = false; // asked for more frames, renders none
};

class TestEngine : public Engine {
public:
    explicit TestEngine(TestEngineOptions chosen = {}) : options(chosen) {}

    std::unique_ptr<EngineView> createView(int width, int height, const EngineProject &project) override;
    UINT monitorDpi(HMONITOR monitor) override;

    TestEngineOptions options;
    // What the host did with it.
    int viewsMade = 0;
    int viewsLive = 0;
    int framesRendered = 0;
    int fontReloads = 0;
    int topLevelMessages = 0;
    EngineProject project;
    // Called once, after the first frame's callback, with the host's top-level window.
    void (*afterFirstFrame)(TestEngine &engine, HWND topLevel) = nullptr;
};
