/*
 * Supplies the character sets that print tests put on a page, and compares what a page reads back
 * with what was printed.
 */
#include "tests/support/PrintedCharacters.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>

namespace qwn::test {

QString gb2312Ideographs()
{
    QTextCodec *codec = QTextCodec::codecForName("GB2312");
    QString ideographs;
    // Lead bytes 0xB0 to 0xF7 are table rows 16 to 87 and trail bytes 0xA1 to 0xFE are the 94
    // cells of a row: 72 × 94 = 6,768 codes, of which 5 are dropped.
    for (int row = 0xB0; row <= 0xF7; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            const char code[2] = {char(row), char(cell)};
            QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
            const QString text = codec->toUnicode(code, 2, &state);
            // The five empty cells at the end of row 55 decode to private-use characters.
            if (state.invalidChars == 0 && text.size() == 1 && text.at(0).unicode() >= 0x4E00
                && text.at(0).unicode() <= 0x9FFF)
                ideographs += text;
        }
    }
    return ideographs;
}

QString templateCharacters()
{
    QString characters;
    QSet<char32_t> seen;
    const QDir folder(QStringLiteral(QWN6100_SOURCE_DIR "/Reports"));
    // Files are taken in name order, so the first-met order is the same on every run.
    for (const QString &name : folder.entryList({QStringLiteral("*.frf")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const char32_t c : QString::fromUtf8(file.readAll()).toUcs4()) {
            if (c > 0x7F && !QChar::isSpace(c) && !seen.contains(c)) {
                seen.insert(c);
                characters += QString::fromUcs4(&c, 1);
            }
        }
    }
    return characters;
}

QString firstDifference(const QString &read, const QString &printed)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    // Blanks are removed from both texts first, so the position reported counts characters without
    // them.
    const QList<uint> a = QString(read).remove(blanks).toUcs4();
    const QList<uint> b = QString(printed).remove(blanks).toUcs4();
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    if (i == a.size() && i == b.size())
        return QString();
    const auto shown = [](const QList<uint> &text, qsizetype at) {
        if (at >= text.size())
            return QStringLiteral("the end");
        const char32_t c = text.at(at);
        return QStringLiteral("%1 (U+%2)").arg(QString::fromUcs4(&c, 1)).arg(uint(c), 4, 16, QLatin1Char('0'));
    };
    // For read "甲 乙" and printed "甲乙丙", i stops at 2 and the text is "character 2 reads the end
    // where 丙 (U+4e19) was printed".
    return QStringLiteral("character %1 reads %2 where %3 was printed").arg(i).arg(shown(a, i), shown(b, i));
}

} // namespace qwn::test
