/*
 * Counts calls per member and makes chosen calls slow or failing. hit() and hitStatus() raise the
 * member's count first and look at latencies and faults only while m_armed is set; from there
 * hit() throws the fault through slowPath(), while hitStatus() returns its number. Counts,
 * latencies and fault lists are arrays indexed by the Member value, and the methods that take a
 * name reach them through indexOf(). Code that changes a latency or a fault list must call
 * updateArmed(), or the fast path skips it.
 */
#include "platform/lns/Instrumentation.h"

#include "platform/lns/Errors.h"

#include <QThread>

namespace lns {

namespace {
// Built from the same macro list as the Member enum, so the text at position i belongs to the
// enumerator with value i.
constexpr const char *kNames[] = {
#define LNS_MEMBER_NAME(id, name) name,
    LNS_INSTRUMENTED_MEMBERS(LNS_MEMBER_NAME)
#undef LNS_MEMBER_NAME
};
} // namespace

Instrumentation::Instrumentation() = default;

QStringList Instrumentation::memberNames()
{
    QStringList names;
    for (const char *n : kNames)
        names << QLatin1String(n);
    return names;
}

QString Instrumentation::memberName(Member m) { return QLatin1String(kNames[static_cast<std::size_t>(m)]); }

std::size_t Instrumentation::indexOf(const QString &member) const
{
    for (std::size_t i = 0; i < kMembers; ++i)
        if (member == QLatin1String(kNames[i]))
            return i;
    raise(kErrInvalidArgument, QStringLiteral("Unknown member %1").arg(member), QStringLiteral("Instrumentation"));
}

void Instrumentation::failCall(const QString &member, int n, long number, const QString &description, int times)
{
    const std::size_t i = indexOf(member);
    if (n < 1 || times == 0)
        raise(kErrInvalidArgument, QStringLiteral("A fault needs a call number from 1 and a count"),
              QStringLiteral("Instrumentation"));
    // Faults are stored as absolute call counts: with 3 calls made, n = 2 and times = 2 give first
    // = 5 and last = 6, so the fifth and sixth calls fail.
    const qint64 first = m_counts[i] + n;
    m_faults[i].push_back(Fault{first, times < 0 ? -1 : first + times - 1, number, description});
    updateArmed();
}

void Instrumentation::setLatency(const QString &member, int ms)
{
    m_latency[indexOf(member)] = ms < 0 ? 0 : ms;
    updateArmed();
}

void Instrumentation::clearFaults()
{
    for (auto &f : m_faults)
        f.clear();
    m_latency.fill(0);
    updateArmed();
}

void Instrumentation::resetCounts()
{
    // Armed faults keep their place relative to the calls still to come.
    for (std::size_t i = 0; i < kMembers; ++i) {
        for (Fault &f : m_faults[i]) {
            f.first -= m_counts[i];
            if (f.last >= 0)
                f.last -= m_counts[i];
        }
    }
    m_counts.fill(0);
    m_fired = 0;
}

qint64 Instrumentation::callCount(const QString &member) const { return m_counts[indexOf(member)]; }

QMap<QString, qint64> Instrumentation::callCounts() const
{
    QMap<QString, qint64> result;
    for (std::size_t i = 0; i < kMembers; ++i)
        if (m_counts[i] > 0)
            result.insert(QLatin1String(kNames[i]), m_counts[i]);
    return result;
}

qint64 Instrumentation::totalCallCount() const
{
    qint64 total = 0;
    for (std::size_t i = 0; i < kMembers; ++i)
        total += m_counts[i];
    return total;
}

// A fault that has run its course stays in its list, so the slow path stays on until
// clearFaults().
void Instrumentation::updateArmed()
{
    m_armed = false;
    for (std::size_t i = 0; i < kMembers; ++i)
        if (m_latency[i] > 0 || !m_faults[i].isEmpty())
            m_armed = true;
}

const Instrumentation::Fault *Instrumentation::faultFor(std::size_t i) const
{
    const qint64 count = m_counts[i];
    // Ranges may overlap; the fault armed first wins.
    for (const Fault &f : m_faults[i])
        if (count >= f.first && (f.last < 0 || count <= f.last))
            return &f;
    return nullptr;
}

void Instrumentation::slowPath(std::size_t i, const char *source)
{
    // The sleep precedes the fault check, so a failing call takes its latency too.
    if (m_latency[i] > 0)
        QThread::msleep(static_cast<unsigned long>(m_latency[i]));
    if (const Fault *f = faultFor(i)) {
        ++m_fired;
        raise(f->number, f->description, QLatin1String(source));
    }
}

long Instrumentation::hitStatus(Member m)
{
    const auto i = static_cast<std::size_t>(m);
    ++m_counts[i];
    if (!m_armed)
        return 0;
    if (m_latency[i] > 0)
        QThread::msleep(static_cast<unsigned long>(m_latency[i]));
    const Fault *f = faultFor(i);
    if (!f)
        return 0;
    ++m_fired;
    return f->number;
}

} // namespace lns
