/*
 * Orders UTF-16 text by its GB18030 bytes, read as a big-endian number per code unit. A table of
 * 65,536 weights is built on first use by encoding every code unit from 0x80 up, skipping
 * surrogates, and splitting the output back into one-, two- or four-byte sequences. weight() and
 * compare() answer ASCII without the table, so Latin-only comparisons never build it.
 */
#include "textorder/TextOrder.h"

#include <QTextCodec>

#include <vector>

namespace qwn {

namespace {

// One weight per UTF-16 code unit: the big-endian value of its GB18030 bytes (one, two or four),
// which keeps the encoding's order; a lone surrogate sorts after everything.
std::vector<quint32> buildWeights()
{
    std::vector<quint32> weights(0x10000);
    for (quint32 c = 0; c < 0x10000; ++c)
        weights[c] = c < 0x80 ? c : 0xFFFF0000u + c;
    QTextCodec *codec = QTextCodec::codecForName("GB18030");
    if (!codec)
        return weights;
    QString all;
    all.reserve(0x10000 - 0x80 - 0x800);
    // c is a char16_t, so the loop ends when ++ wraps 0xFFFF to 0.
    for (char16_t c = 0x80; c != 0; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            all.append(QChar(c));
    }
    const QByteArray bytes = codec->fromUnicode(all);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *end = p + bytes.size();
    for (const QChar ch : std::as_const(all)) {
        if (p >= end)
            break;
        // A second byte of 0x30 to 0x39 marks a four-byte sequence; e.g. 81 30 81 30 weighs
        // 0x81308130, above every two-byte weight.
        quint32 w;
        if (*p < 0x80) {
            w = *p++;
        } else if (end - p >= 4 && p[1] >= 0x30 && p[1] <= 0x39) {
            w = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
            p += 4;
        } else if (end - p >= 2) {
            w = quint32(p[0]) << 8 | p[1];
            p += 2;
        } else {
            break;
        }
        weights[ch.unicode()] = w;
    }
    return weights;
}

const std::vector<quint32> &weightTable()
{
    // Built once, on the first call.
    static const std::vector<quint32> table = buildWeights();
    return table;
}

inline char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

} // namespace

quint32 TextOrder::weight(char16_t c, Qt::CaseSensitivity cs)
{
    if (cs == Qt::CaseInsensitive)
        c = foldAscii(c);
    return c < 0x80 ? c : weightTable()[c];
}

const quint32 *TextOrder::weights()
{
    return weightTable().data();
}

int TextOrder::compare(QStringView a, QStringView b, Qt::CaseSensitivity cs)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.data();
    const QChar *pb = b.data();
    // Fetched only when a non-ASCII pair differs.
    const std::vector<quint32> *table = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i].unicode();
        char16_t cb = pb[i].unicode();
        if (ca == cb)
            continue;
        if (cs == Qt::CaseInsensitive) {
            ca = foldAscii(ca);
            cb = foldAscii(cb);
            if (ca == cb)
                continue;
        }
        if (ca < 0x80 && cb < 0x80)
            return ca < cb ? -1 : 1;
        if (!table)
            table = &weightTable();
        const quint32 wa = (*table)[ca];
        const quint32 wb = (*table)[cb];
        return wa < wb ? -1 : 1;
    }
    // On an equal prefix the shorter text sorts first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace qwn
