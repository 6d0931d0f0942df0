/*
 * Forwards the engine interface to the adapter library, which adapter() loads at the first call
 * that needs it; without an adapter the view is null, the DPI comes from the base class and the
 * stream call does nothing.
 */
#include "LibraryEngine.h"

#include <utility>

LibraryEngine::LibraryEngine(std::wstring dataFolder) : m_dataFolder(std::move(dataFolder)) {}

Engine *LibraryEngine::adapter()
{
    // A failed load counts too: m_adapter stays null and no later call tries again.
    if (m_tried)
        return m_adapter;
    m_tried = true;
    // The adapter's own dependencies are searched in the data folder too.
    SetDllDirectoryW(m_dataFolder.c_str());
    // The library is not released, since m_adapter points into it.
    const HMODULE library = LoadLibraryW((m_dataFolder + L"\\" + libraryName).c_str());
    if (!library)
        return nullptr;
    const auto entry =
        reinterpret_cast<decltype(&tarvo_engine)>(reinterpret_cast<void *>(GetProcAddress(library, entryName)));
    m_adapter = entry ? entry() : nullptr;
    return m_adapter;
}

std::unique_ptr<EngineView> LibraryEngine::createView(int width, int height, const EngineProject &project)
{
    Engine *engine = adapter();
    return engine ? engine->createView(width, height, project) : nullptr;
}

UINT LibraryEngine::monitorDpi(HMONITOR monitor)
{
    Engine *engine = adapter();
    return engine ? engine->monitorDpi(monitor) : Engine::monitorDpi(monitor);
}

void LibraryEngine::resyncOutputStreams()
{
    if (Engine *engine = adapter())
        engine->resyncOutputStreams();
}
