#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The program's list of loaded windows, in the order they were loaded. A
// window is loaded the first time something refers to it and stays loaded
// until it is unloaded; unloading the main window unloads every other loaded
// window in this order.
//
// An unloaded window is hidden and its unload handling runs at once, but the
// object itself is deleted on the next turn of the event loop (or when the
// list goes), so a window may unload itself from its own event handler. While
// a Hold lives (work inside a window that lets window messages run: a
// director's command, Apply, the device search), no unloaded window is
// deleted: the work may still be using it; they go once the last Hold is gone.
class LoadedWindows : public QObject
{
    Q_OBJECT

public:
    explicit LoadedWindows(QObject *parent = nullptr);
    ~LoadedWindows() override;

    // Records a loaded window; unload() will run `unload` for it.
    void add(const void *window, std::function<void()> unload);
    // Forgets a window that unloaded itself.
    void remove(const void *window);
    bool contains(const void *window) const;

    // Unloads every loaded window but `except`, in load order.
    void unloadAllBut(const void *except);

    // Keeps an unloaded window alive until the event loop's next turn.
    void bury(std::shared_ptr<void> window);

    class Hold
    {
    public:
        explicit Hold(LoadedWindows &list);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        LoadedWindows &m_list;
    };

private:
    void schedulePurge();
    void purge();

    struct Entry
    {
        const void *window;
        std::function<void()> unload;
    };
    std::vector<Entry> m_entries;
    std::vector<std::shared_ptr<void>> m_graveyard;
    bool m_purgeScheduled = false;
    int m_holds = 0;
};

// One window of the program: loaded on first reference (constructing it runs
// its load handling), unloaded on request (destroying it runs its unload
// handling). `make` builds the window; an error in it reaches the caller that
// referred to the window, and nothing is loaded. A window that is kept for
// reload stays, hidden, after its unload and is loaded again at the next
// reference (a window shown for each command costs more to build than to
// show again).
template <class T>
class WindowSlot
{
public:
    WindowSlot(LoadedWindows &list, std::function<std::unique_ptr<T>()> make)
        : m_list(list), m_make(std::move(make))
    {
    }
    ~WindowSlot() { m_list.remove(m_window.get()); }
    WindowSlot(const WindowSlot &) = delete;
    WindowSlot &operator=(const WindowSlot &) = delete;

    // The window, loaded first when it is not loaded.
    T &get()
    {
        if (!m_window) {
            if (m_kept) {
                std::shared_ptr<T> window = std::move(m_kept);
                window->reload();
                m_window = std::move(window);
            } else {
                m_window = std::shared_ptr<T>(m_make());
            }
            m_list.add(m_window.get(), [this] { unload(); });
        }
        return *m_window;
    }

    // The window when it is loaded, else nullptr (refers to nothing).
    T *loaded() const { return m_window.get(); }

    void unload()
    {
        if (!m_window)
            return;
        std::shared_ptr<T> window = std::move(m_window);
        m_list.remove(window.get());
        window->unloading();
        if (window->keptForReload() && !window->form().isLoaded()) {
            m_kept = std::move(window);
            return;
        }
        m_list.bury(std::move(window));
    }

private:
    LoadedWindows &m_list;
    std::function<std::unique_ptr<T>()> m_make;
    std::shared_ptr<T> m_window;
    std::shared_ptr<T> m_kept; // unloaded, hidden, loaded again by get()
};
