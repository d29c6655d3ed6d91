#include "common/Pinyin.h"

#include <QTextCodec>

#include <array>

namespace qwn {

namespace {

struct InitialRange
{
    int last; // the last area-position code of the letter
    char letter;
};

// The first-level characters are ordered by pinyin, so each initial covers one run of codes.
constexpr int kFirstLevelStart = 1601;
constexpr std::array<InitialRange, 23> kInitials{{
    {1636, 'A'}, {1832, 'B'}, {2077, 'C'}, {2273, 'D'}, {2301, 'E'}, {2432, 'F'}, {2593, 'G'},
    {2786, 'H'}, {3105, 'J'}, {3211, 'K'}, {3471, 'L'}, {3634, 'M'}, {3722, 'N'}, {3729, 'O'},
    {3857, 'P'}, {4026, 'Q'}, {4085, 'R'}, {4389, 'S'}, {4557, 'T'}, {4683, 'W'}, {4924, 'X'},
    {5248, 'Y'}, {5589, 'Z'},
}};

char initialOf(int areaPositionCode)
{
    if (areaPositionCode < kFirstLevelStart)
        return 0;
    for (const InitialRange &range : kInitials) {
        if (areaPositionCode <= range.last)
            return range.letter;
    }
    return 0;
}

} // namespace

QString pinyinInitials(const QString &text)
{
    static QTextCodec *gb2312 = QTextCodec::codecForName("GB2312");
    Q_ASSERT(gb2312);

    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            result += c;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // outside GB2312 altogether
            continue;
        }
        // Each character is encoded on its own, so one outside GB2312 cannot shift the pairing
        // of the bytes that follow it.
        QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
        const QByteArray bytes = gb2312->fromUnicode(&c, 1, &state);
        if (state.invalidChars > 0 || bytes.size() != 2)
            continue;
        const int first = quint8(bytes.at(0)), second = quint8(bytes.at(1));
        if (first < 0xA0 || second < 0xA0)
            continue;
        if (const char letter = initialOf((first - 160) * 100 + (second - 160)))
            result += QLatin1Char(letter);
    }
    return result;
}

} // namespace qwn
