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
    if (!m_purgeScheduled) {
        m_purgeScheduled = true;
        QTimer::singleShot(0, this, &LoadedWindows::purge);
    }
}

void LoadedWindows::purge()
{
    m_purgeScheduled = false;
    // Deleting a window may bury another one; take the list first.
    std::vector<std::shared_ptr<void>> dead;
    dead.swap(m_graveyard);
    dead.clear();
}
