#pragma once

#include "Engine.h"

#include <string>

// The engine adapter, a library of its own in the data folder ("tarvo_engine.dll",
// exporting tarvo_engine() of Engine.h), so that it and everything it needs (Qt, the
// application library) come from that folder. Loaded when first needed; when it cannot
// be loaded no view can be made.
class LibraryEngine : public Engine {
public:
    explicit LibraryEngine(std::wstring dataFolder);

    std::unique_ptr<EngineView> createView(int width, int height, const EngineProject &project) override;
    UINT monitorDpi(HMONITOR monitor) override;
    void resyncOutputStreams() override;

    static constexpr const wchar_t *libraryName = L"tarvo_engine.dll";
    static constexpr const char *entryName = "tarvo_engine";

private:
    Engine *adapter();

    std::wstring m_dataFolder;
    bool m_tried = false;
    Engine *m_adapter = nullptr;
};
