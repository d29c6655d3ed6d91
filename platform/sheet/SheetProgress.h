#pragma once

#include <QtGlobal>

#include <atomic>

namespace qwn {

// Thrown by a reader when the user asked it to stop; the import then does nothing more.
struct SheetCancelled
{
};

// How far a reader running off the window's thread has come, and the user's request to stop,
// shared between the two threads. The reader reports as it goes and stops at the next report
// after a request.
class SheetProgress
{
public:
    // The part of the whole (in thousandths) that the reports to come stand for: a reader of
    // two parts gives each its share.
    void setStage(int fromPermille, int toPermille)
    {
        m_from = fromPermille;
        m_to = toPermille;
    }
    // done of total of the present stage. Throws SheetCancelled when the user asked to stop.
    void advance(qint64 done, qint64 total)
    {
        if (m_cancelled.load(std::memory_order_relaxed))
            throw SheetCancelled();
        if (total > 0)
            m_permille.store(m_from + int((m_to - m_from) * qBound<qint64>(0, done, total) / total), std::memory_order_relaxed);
    }

    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }
    int permille() const { return m_permille.load(std::memory_order_relaxed); }

private:
    std::atomic<int> m_permille{0};
    std::atomic<bool> m_cancelled{false};
    int m_from = 0;
    int m_to = 1000;
};

// Reports to a progress that may be missing.
inline void advance(SheetProgress *progress, qint64 done, qint64 total)
{
    if (progress)
        progress->advance(done, total);
}

} // namespace qwn
