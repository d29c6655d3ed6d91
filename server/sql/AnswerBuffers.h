#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace qwn {

// The buffers of answers already sent, kept for the answers that follow, by the place they had
// in their answer (a column and which of its three buffers). A long list opened again is then
// written into memory the process already has, instead of fresh memory that the kernel clears
// page by page, and each of its columns moves at once into a buffer as large as it needs
// instead of growing from block to block. Only where answers come back once sent (the server
// program). What the store holds counts in the answers' budget and is given up first when that
// budget runs short. Small buffers (up to 1 KB) are kept by each thread for its own next answers
// instead, at most 32 KB a thread: a till's lookup then takes none from the allocator.
class AnswerBuffers
{
public:
    enum Kind { Types = 0, Slots = 1, Bytes = 2 };

    // From now on buffers given back are kept, up to `room` bytes together.
    static void keep(qint64 room);
    static bool keeping();
    // A buffer of a sent answer. Kept when no one else holds it and it is large enough to matter;
    // the larger of two for the same place stays.
    static void giveBack(int column, Kind kind, QByteArray buffer);
    // The kept buffer of this place when it has room for `size` bytes, else a null array. Its
    // bytes are those of an earlier answer: the taker writes before it reads.
    static QByteArray take(int column, Kind kind, qsizetype size);
    // Whether a buffer was taken from here for the answer being written: its pages reach as far as
    // its earlier answer wrote, and no further.
    static bool lent(const QByteArray &buffer);
    // How far the earlier answer of a buffer taken from here wrote: the pages it holds (0 for a
    // buffer not taken from here).
    static qint64 lentExtent(const QByteArray &buffer);
    // A buffer taken from here that will not come back (its answer failed or was dropped): the
    // allocator may hand its block out again, which must not pass for the buffer lent.
    static void forget(const QByteArray &buffer);
    // What the kept buffers took of the answers' memory, and giving them all up.
    static qint64 held();
    static void release();
};

} // namespace qwn
