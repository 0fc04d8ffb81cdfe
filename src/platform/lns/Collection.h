#pragma once

#include <QString>

#include <memory>

namespace lns {

// A collection of the object server: Count() items at positions 1 to
// Count(); Item() of a position (or, for named collections, a name) that
// does not exist throws platform::Error kErrItemNotFound. Collections are
// live: they read the network database on each call, so they see the writes
// of every process.
template <class T> class Collection
{
public:
    virtual ~Collection() = default;
    virtual int Count() const = 0;
    virtual std::shared_ptr<T> Item(int position) const = 0;
};

// Items found by name as well; names compare without regard to case.
template <class T> class NamedCollection : public Collection<T>
{
public:
    using Collection<T>::Item;
    virtual std::shared_ptr<T> Item(const QString &name) const = 0;
};

} // namespace lns
