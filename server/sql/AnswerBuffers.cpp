#include "server/sql/AnswerBuffers.h"

#include "os/LargePages.h"

#include <QMutex>

#include <algorithm>
#include <atomic>
#include <map>
#include <utility>
#include <vector>

namespace qwn {

namespace {

// A buffer below this size is faulted in and copied as it grows for a few microseconds; the
// store would only cost its lock.
constexpr qsizetype kSmallest = 64 * 1024;

struct Kept
{
    QByteArray buffer;
    qint64 counted = 0; // the bytes its answer wrote, as the answers' budget counts them
};

QMutex g_mutex;
std::map<std::pair<int, int>, Kept> g_kept; // by column and kind
// The kept buffers out with an answer, by where their bytes lie: how far their earlier answer
// wrote. Past that, their pages were given back when they were kept.
std::map<const char *, qint64> g_lent;
// A result that goes without being sent forgets its buffers; should one be missed all the same,
// the entries are forgotten from this many on, and such a buffer is then treated as one never kept.
constexpr size_t kMostLent = 4096;
std::atomic<qint64> g_room{0};
std::atomic<qint64> g_held{0};

// Small buffers (the answer of a till's lookup is a row or a few) are kept apart, for the next
// answer written on the same thread (a connection's): each column of each answer would otherwise
// take three blocks from the allocator and give them back, which cost a lookup more than reading
// its row. Without a lock, one a place, and at most kSmallKeptBytes a thread, which the answers'
// budget leaves out.
constexpr qsizetype kSmallBuffer = 1024;
constexpr qsizetype kSmallKeptBytes = 32 * 1024;
constexpr int kSmallKeptColumns = 64;

struct SmallKept
{
    std::vector<QByteArray> places[3]; // by kind, then column
    qsizetype bytes = 0;
};
thread_local SmallKept t_small;

void keepSmall(int column, AnswerBuffers::Kind kind, QByteArray &&buffer)
{
    std::vector<QByteArray> &places = t_small.places[kind];
    if (column >= kSmallKeptColumns || t_small.bytes + buffer.capacity() > kSmallKeptBytes)
        return;
    if (size_t(column) >= places.size())
        places.resize(size_t(column) + 1);
    if (!places[size_t(column)].isNull())
        return;
    t_small.bytes += buffer.capacity();
    places[size_t(column)] = std::move(buffer);
}

QByteArray takeSmall(int column, AnswerBuffers::Kind kind, qsizetype size)
{
    std::vector<QByteArray> &places = t_small.places[kind];
    if (size_t(column) >= places.size() || places[size_t(column)].capacity() < size)
        return QByteArray();
    QByteArray taken = std::exchange(places[size_t(column)], QByteArray());
    t_small.bytes -= taken.capacity();
    return taken;
}

} // namespace

void AnswerBuffers::keep(qint64 room)
{
    g_room.store(qMax<qint64>(room, 0), std::memory_order_relaxed);
}

bool AnswerBuffers::keeping()
{
    return g_room.load(std::memory_order_relaxed) > 0;
}

void AnswerBuffers::giveBack(int column, Kind kind, QByteArray buffer)
{
    if (!keeping() || buffer.isNull() || !buffer.isDetached())
        return;
    if (buffer.capacity() <= kSmallBuffer)
        return keepSmall(column, kind, std::move(buffer));
    if (buffer.capacity() < kSmallest)
        return;
    const qint64 counted = buffer.size();
    // Its room past the last answer's bytes may still hold pages of a longer answer before it,
    // which the count would miss: they go back to the kernel. A buffer lent from here holds pages
    // only as far as its earlier answer wrote, and none past it when this answer was as long (a
    // list opened again): giving back pages it has not got would cost a call into the kernel for
    // each of its buffers.
    qint64 written = buffer.capacity();
    {
        QMutexLocker lock(&g_mutex);
        if (const auto lent = g_lent.find(buffer.constData()); lent != g_lent.end()) {
            written = std::min<qint64>(lent->second, written);
            g_lent.erase(lent);
        }
    }
    if (written > counted)
        dropPagesPast(buffer.data(), counted, written);
    QByteArray dropped; // freed outside the lock
    QMutexLocker lock(&g_mutex);
    Kept &place = g_kept[{column, int(kind)}];
    if (place.buffer.capacity() >= buffer.capacity())
        return;
    const qint64 held = g_held.load(std::memory_order_relaxed) - place.counted + counted;
    if (held > g_room.load(std::memory_order_relaxed))
        return;
    dropped.swap(place.buffer);
    place.buffer = std::move(buffer);
    place.counted = counted;
    g_held.store(held, std::memory_order_relaxed);
}

QByteArray AnswerBuffers::take(int column, Kind kind, qsizetype size)
{
    if (!keeping())
        return QByteArray();
    if (size <= kSmallBuffer)
        return takeSmall(column, kind, size);
    if (size < kSmallest)
        return QByteArray();
    QMutexLocker lock(&g_mutex);
    const auto it = g_kept.find({column, int(kind)});
    if (it == g_kept.end() || it->second.buffer.capacity() < size)
        return QByteArray();
    Kept kept = std::move(it->second);
    g_kept.erase(it);
    g_held.fetch_sub(kept.counted, std::memory_order_relaxed);
    if (g_lent.size() >= kMostLent)
        g_lent.clear();
    g_lent[kept.buffer.constData()] = kept.counted;
    return std::move(kept.buffer);
}

bool AnswerBuffers::lent(const QByteArray &buffer)
{
    if (buffer.capacity() < kSmallest)
        return false;
    QMutexLocker lock(&g_mutex);
    return g_lent.count(buffer.constData()) > 0;
}

qint64 AnswerBuffers::lentExtent(const QByteArray &buffer)
{
    if (buffer.capacity() < kSmallest)
        return 0;
    QMutexLocker lock(&g_mutex);
    const auto it = g_lent.find(buffer.constData());
    return it == g_lent.end() ? 0 : it->second;
}

void AnswerBuffers::forget(const QByteArray &buffer)
{
    if (buffer.capacity() < kSmallest)
        return;
    QMutexLocker lock(&g_mutex);
    g_lent.erase(buffer.constData());
}

qint64 AnswerBuffers::held()
{
    return g_held.load(std::memory_order_relaxed);
}

void AnswerBuffers::release()
{
    std::map<std::pair<int, int>, Kept> dropped; // freed outside the lock
    QMutexLocker lock(&g_mutex);
    dropped.swap(g_kept);
    g_lent.clear();
    g_held.store(0, std::memory_order_relaxed);
}

} // namespace qwn
