#pragma once

#include "platform/ui/controls/Errors.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace ctl {

// Controls of one kind addressed by index, with gaps (txtNci has 0 to 60 and
// 70 to 75). Iteration runs in index order. Asking for an index that has no
// control raises error 340 instead of crashing.
//
// One handler serves the whole array and gets the member's index first:
//   txtNci.connect(&TextBox::onChange, [&](int index) { ... });
//   txtNci.connect(&TextBox::onKeyPress, [&](int index, int &keyAscii) { ... });
// Members added later are wired too.
template <typename T>
class ControlArray
{
public:
    explicit ControlArray(QString name = QString()) : m_name(std::move(name)) {}

    // Creates the member `index` (constructor arguments follow); error 360
    // when it exists already.
    template <typename... Args>
    T &add(int index, Args &&...args)
    {
        if (m_members.count(index) != 0)
            throwError(err::ObjectAlreadyLoaded,
                       QStringLiteral("%1(%2) is already loaded").arg(m_name).arg(index));
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        control->setIndex(index);
        if (!m_name.isEmpty())
            control->setName(QStringLiteral("%1_%2").arg(m_name).arg(index));
        T &ref = *control;
        m_members.emplace(index, std::move(control));
        for (const auto &wire : m_wiring)
            wire(ref);
        return ref;
    }

    bool contains(int index) const { return m_members.count(index) != 0; }
    int count() const { return static_cast<int>(m_members.size()); }
    bool empty() const { return m_members.empty(); }

    // Lowest and highest index (error 340 on an empty array).
    int lBound() const { return requireAny().begin()->first; }
    int uBound() const { return requireAny().rbegin()->first; }

    T &at(int index) const
    {
        auto it = m_members.find(index);
        if (it == m_members.end())
            throwError(err::ArrayElementMissing,
                       QStringLiteral("Control array element %1(%2) does not exist").arg(m_name).arg(index));
        return *it->second;
    }
    T &operator()(int index) const { return at(index); }
    T &operator[](int index) const { return at(index); }

    std::vector<int> indices() const
    {
        std::vector<int> result;
        result.reserve(m_members.size());
        for (const auto &entry : m_members)
            result.push_back(entry.first);
        return result;
    }

    // Iterates the members in index order.
    class iterator
    {
    public:
        using Inner = typename std::map<int, std::unique_ptr<T>>::const_iterator;
        explicit iterator(Inner it) : m_it(it) {}
        T &operator*() const { return *m_it->second; }
        T *operator->() const { return m_it->second.get(); }
        iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator==(const iterator &other) const { return m_it == other.m_it; }
        bool operator!=(const iterator &other) const { return m_it != other.m_it; }

    private:
        Inner m_it;
    };
    iterator begin() const { return iterator(m_members.begin()); }
    iterator end() const { return iterator(m_members.end()); }

    // Sets one event of every member (now and later) to `handler`, called
    // with the member's index and the event's arguments.
    template <typename... A>
    void connect(std::function<void(A...)> T::*event,
                 std::type_identity_t<std::function<void(int, A...)>> handler)
    {
        auto shared = std::make_shared<std::function<void(int, A...)>>(std::move(handler));
        auto wire = [event, shared](T &member) {
            const int index = member.index();
            member.*event = [shared, index](A... args) { (*shared)(index, std::forward<A>(args)...); };
        };
        for (auto &entry : m_members)
            wire(*entry.second);
        m_wiring.push_back(wire);
    }

private:
    const std::map<int, std::unique_ptr<T>> &requireAny() const
    {
        if (m_members.empty())
            throwError(err::ArrayElementMissing, QStringLiteral("Control array %1 has no elements").arg(m_name));
        return m_members;
    }

    QString m_name;
    std::map<int, std::unique_ptr<T>> m_members;
    std::vector<std::function<void(T &)>> m_wiring;
};

} // namespace ctl
