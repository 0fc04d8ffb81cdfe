#include "host/LoadedWindows.h"

#include <QTimer>

#include <algorithm>

LoadedWindows::LoadedWindows(QObject *parent) : QObject(parent) {}

LoadedWindows::~LoadedWindows() = default;

void LoadedWindows::add(const void *window, std::function<void()> unload)
{
    m_entries.push_back(Entry{window, std::move(unload)});
}

void LoadedWindows::remove(const void *window)
{
    std::erase_if(m_entries, [window](const Entry &entry) { return entry.window == window; });
}

bool LoadedWindows::contains(const void *window) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [window](const Entry &entry) { return entry.window == window; });
}

void LoadedWindows::unloadAllBut(const void *except)
{
    // Each unload removes its own entry (and may load or unload others), so
    // take the windows as they stand now and unload those still loaded.
    std::vector<const void *> windows;
    for (const Entry &entry : m_entries)
        if (entry.window != except)
            windows.push_back(entry.window);
    for (const void *window : windows) {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [window](const Entry &entry) { return entry.window == window; });
        if (found == m_entries.end())
            continue;
        const std::function<void()> unload = found->unload;
        unload();
    }
}

void LoadedWindows::bury(std::shared_ptr<void> window)
{
    m_graveyard.push_back(std::move(window));
    schedulePurge();
}

void LoadedWindows::schedulePurge()
{
    if (!m_purgeScheduled && m_holds == 0 && !m_graveyard.empty()) {
        m_purgeScheduled = true;
        QTimer::singleShot(0, this, &LoadedWindows::purge);
    }
}

LoadedWindows::Hold::Hold(LoadedWindows &list) : m_list(list)
{
    ++m_list.m_holds;
}

LoadedWindows::Hold::~Hold()
{
    --m_list.m_holds;
    m_list.schedulePurge();
}

void LoadedWindows::purge()
{
    m_purgeScheduled = false;
    // A Hold taken since the purge was scheduled keeps the windows.
    if (m_holds > 0)
        return;
    // Deleting a window may bury another one; take the list first.
    std::vector<std::shared_ptr<void>> dead;
    dead.swap(m_graveyard);
    dead.clear();
}
