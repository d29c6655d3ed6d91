/*
 * Turns what spreadsheet files store into the texts the program shows: numbers, number texts, date
 * serials and their format codes, and screen widths. CellRows collects cells row by row and checks
 * before each write that the projected rows, columns and text bytes stay within MaxCells and
 * MaxHeldBytes. take() then hands the result over. The file helpers open, read and write through
 * HeldFiles and report each failure as a SheetError carrying a user text and a reason.
 */
#include "platform/sheet/CellText.h"

#include "os/HeldFiles.h"
#include "platform/sheet/SheetError.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>
#include <cmath>

namespace qwn {

// Whole numbers print as integers and everything else with 15 significant digits: 3.0 gives "3",
// 1e20 gives "1e+20", and 0.1 + 0.2 gives "0.3".
QString CellText::number(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Every whole number up to 2^53 is a double exactly, so its digits are the number's own.
    if (value == std::floor(value) && std::fabs(value) <= 9007199254740992.0)
        return QString::number(static_cast<qint64>(value)); // also turns -0 into "0"
    return QString::number(value, 'g', 15);
}

std::optional<QString> CellText::numberText(QStringView written)
{
    const QStringView text = written.trimmed();
    qsizetype i = 0;
    const bool negative = i < text.size() && text.at(i) == u'-';
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    const qsizetype integerStart = i;
    // isDigit() also accepts digits of other scripts, and the code-point test narrows it to 0 to
    // 9.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 0x80)
        ++i;
    QStringView integer = text.mid(integerStart, i - integerStart);
    QStringView fraction;
    if (i < text.size() && text.at(i) == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 0x80)
            ++i;
        fraction = text.mid(fractionStart, i - fractionStart);
    }
    if (i == text.size() && !(integer.isEmpty() && fraction.isEmpty())) {
        while (integer.size() > 1 && integer.front() == u'0')
            integer = integer.mid(1);
        while (!fraction.isEmpty() && fraction.back() == u'0')
            fraction.chop(1);
        // Leading zeros of the fraction are skipped only when the integer part is zero: "0.000123"
        // has 3 significant digits, and "10.5" also has 3.
        qsizetype significant = integer == u"0" || integer.isEmpty() ? 0 : integer.size();
        QStringView fractionDigits = fraction;
        if (significant == 0) {
            while (!fractionDigits.isEmpty() && fractionDigits.front() == u'0')
                fractionDigits = fractionDigits.mid(1);
        }
        significant += fractionDigits.size();
        // A whole number of any length stays text, so "12345678901234567890" keeps all its digits.
        if (fraction.isEmpty() || significant <= 15) {
            QString out = integer.isEmpty() ? QStringLiteral("0") : integer.toString();
            if (!fraction.isEmpty())
                out += QLatin1Char('.') + fraction.toString();
            if (negative && out != u"0")
                out.prepend(QLatin1Char('-'));
            return out;
        }
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return number(value);
}

bool CellText::isExponentForm(QStringView text)
{
    static const QRegularExpression exponent(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]*)?[eE][+-]?[0-9]+$"));
    return text.contains(u'e', Qt::CaseInsensitive) && exponent.match(text.trimmed().toString()).hasMatch();
}

std::optional<QString> CellText::date(double serial, DateKind kind, bool from1904)
{
    // Up to 31 December 9999: the 1900 system's day 2958465, the 1904 system's 1462 days less.
    const double end = from1904 ? 2957004 : 2958466;
    if (!std::isfinite(serial) || serial < 0 || serial >= end)
        return std::nullopt;
    // Whole days and the seconds of the day, rounded to the second as the sheet shows them.
    qint64 seconds = qRound64(serial * 86400.0);
    qint64 days = seconds / 86400;
    seconds %= 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    QDate base;
    // In the 1900 system, serials 60 and 61 both map to 1 March 1900. Days below 61 count from 31
    // December 1899, so 1 is 1 January 1900 and 59 is 28 February; later days count from 30
    // December.
    if (from1904)
        base = QDate(1904, 1, 1);
    else if (days < 61)
        base = QDate(1899, 12, 31); // before the phantom 29 February 1900 of the 1900 system
    else
        base = QDate(1899, 12, 30);
    const QDateTime at(base.addDays(days), QTime(0, 0).addSecs(static_cast<int>(seconds)));
    switch (kind) {
    case DateKind::Date:
        return at.toString(QStringLiteral("yyyy-MM-dd"));
    case DateKind::DateTime:
        // A format shows the time of a day typed or written without one as 0:00:00; the cell
        // holds a day then, as the database keeps one.
        return at.toString(seconds == 0 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Time drops the day, so serial 1.5 prints "12:00:00".
    case DateKind::Time:
        return at.toString(QStringLiteral("hh:mm:ss"));
    }
    return QString();
}

namespace {

// Maps built-in number format ids to a kind by fixed ranges; any other id gives nullopt.
std::optional<CellText::DateKind> builtInDateFormat(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return CellText::DateKind::Date;
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47))
        return CellText::DateKind::Time;
    if (id == 22)
        return CellText::DateKind::DateTime;
    return std::nullopt;
}

// A number format code shows a date or time when, outside quotes, escapes and bracketed
// colours or conditions, it uses the letters of date or time parts.
std::optional<CellText::DateKind> customDateFormat(const QString &code)
{
    QString bare;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inside == QLatin1String("h") || inside == QLatin1String("hh") || inside == QLatin1String("m")
                || inside == QLatin1String("mm") || inside == QLatin1String("s") || inside == QLatin1String("ss"))
                bare += inside; // elapsed time
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char(';')) {
            break; // the positive section decides
        } else {
            bare += c.toLower();
        }
    }
    if (bare.contains(QLatin1String("general")))
        return std::nullopt;
    const bool date = bare.contains(QLatin1Char('y')) || bare.contains(QLatin1Char('d'));
    const bool time = bare.contains(QLatin1Char('h')) || bare.contains(QLatin1Char('s'));
    if (date && time)
        return CellText::DateKind::DateTime;
    // An "m" counts as a month only when there is no hour or second: "mm:ss" is a time, while
    // "yyyy/m/d" and "mmm" are dates.
    if (date || (bare.contains(QLatin1Char('m')) && !time))
        return CellText::DateKind::Date;
    if (time)
        return CellText::DateKind::Time;
    return std::nullopt;
}

} // namespace

std::optional<CellText::DateKind> CellText::dateKindOf(int formatId, const QString &formatCode)
{
    // A non-empty code decides alone; the id is used only when there is no code.
    return formatCode.isEmpty() ? builtInDateFormat(formatId) : customDateFormat(formatCode);
}

// Code points in these ranges take two columns in displayWidth().
static bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// True only when the text has at least one ASCII digit and every other character is in the set:
// "2024年5月3日" and "(1,200.50)" pass, while "12 kg" and "" do not.
bool CellText::readAsNumber(QStringView text)
{
    static const QString numberCharacters = QStringLiteral(" .,+-/:%()Ee$\u00A5\uFFE5\u5E74\u6708\u65E5"); // ¥ ￥ 年 月 日
    bool digit = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (!numberCharacters.contains(c))
            return false;
    }
    return digit;
}

int CellText::displayWidth(const QString &text)
{
    int widest = 0;
    int width = 0;
    // Width is measured per line and the widest line wins, with "\r" counting nothing, so "ab\n中文"
    // is 4 wide. toUcs4() keeps a surrogate pair as one character.
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n') {
            widest = std::max(widest, width);
            width = 0;
        } else if (c != U'\r') {
            width += isWide(c) ? 2 : 1;
        }
    }
    return std::max(widest, width);
}

void CellRows::set(int row, int column, const QString &text, bool number)
{
    // Negative coordinates are dropped without error.
    if (row < 0 || column < 0)
        return;
    QList<QStringList> &rows = m_cells.rows;
    m_width = std::max<qint64>(m_width, column + 1);
    // The totals only grow: overwriting a cell adds its bytes again, and the width never shrinks.
    m_textBytes += CellText::textBytes(text.size()) + (number ? qint64(sizeof(qint64)) : 0);
    // The check uses the size this write would give and runs before any list grows, so a sheet
    // over the limit throws SheetError before the memory is taken.
    CellText::checkHeld(std::max<qint64>(rows.size(), row + 1), m_width, m_textBytes, m_path);
    if (number)
        m_cells.numbers.append(ReadCells::key(row, column));
    // Grown by half again at a time: resize() alone makes room for exactly what is asked, and
    // row by row that copies the rows over and over.
    const auto grow = [](auto &list, qsizetype size) {
        if (list.size() < size) {
            if (list.capacity() < size)
                list.reserve(std::max(size, list.capacity() + list.capacity() / 2));
            list.resize(size);
        }
    };
    grow(rows, row + 1);
    QStringList &cells = rows[row];
    grow(cells, column + 1);
    cells[column] = text;
}

ReadCells CellRows::take()
{
    // Cells come in the order the file keeps them, which need not be the sheet's.
    std::sort(m_cells.numbers.begin(), m_cells.numbers.end());
    return std::move(m_cells);
}

void CellText::checkHeld(qint64 rows, qint64 width, qint64 textBytes, const QString &path)
{
    // A row's list in the list of rows and its own header; a place of a QString for each cell.
    constexpr qint64 rowBytes = 56;
    constexpr qint64 cellBytes = 24;
    // The estimate is rows × (56 + 24 × width) bytes plus the text: 1000 rows of 10 columns come
    // to 296000 bytes before any text.
    if (rows * width > MaxCells || rows * (rowBytes + cellBytes * width) + textBytes > MaxHeldBytes)
        throw SheetError(QStringLiteral("表格数据过多，无法读取: %1").arg(fileName(path)),
                         QStringLiteral("%1 rows, %2 columns, %3 bytes of text").arg(rows).arg(width).arg(textBytes));
}

QString CellText::fileName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

int CellText::openFile(const QString &path)
{
    const int fd = HeldFiles::open(path, O_RDONLY);
    if (fd >= 0)
        return fd;
    // errno is read straight after the failed open. EBUSY gets HeldFiles' own message text, and
    // any other errno gets the generic text with its reason.
    if (errno == EBUSY)
        throw SheetError(HeldFiles::pickedFileText(path), HeldFiles::whyText(EBUSY));
    throw SheetError(QStringLiteral("文件无法读取: %1").arg(fileName(path)), HeldFiles::whyText(errno));
}

void CellText::writeFile(const QString &path, const QByteArray &bytes)
{
    QString why;
    if (HeldFiles::writeFile(path, bytes, &why))
        return;
    if (errno == EBUSY)
        throw SheetError(HeldFiles::pickedFileText(path), why);
    throw SheetError(QStringLiteral("文件无法保存: %1").arg(fileName(path)), why);
}

QByteArray CellText::readFile(const QString &path)
{
    QFile file;
    const int fd = openFile(path);
    // With AutoCloseHandle, the QFile owns the descriptor once open succeeds; if open fails, the
    // descriptor is closed here by hand. openFile() never returns a negative descriptor, because
    // it throws instead.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw SheetError(QStringLiteral("文件无法读取: %1").arg(CellText::fileName(path)), file.errorString());
    }
    // The size is checked before readAll(), so an oversized file is refused without being loaded.
    if (file.size() > CellText::MaxBytes)
        throw SheetError(QStringLiteral("表格数据过多，无法读取: %1").arg(CellText::fileName(path)),
                         QStringLiteral("%1 bytes").arg(file.size()));
    const QByteArray bytes = file.readAll();
    // readAll() itself signals no failure, so the device's error state is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        throw SheetError(QStringLiteral("文件无法读取: %1").arg(CellText::fileName(path)), file.errorString());
    return bytes;
}

} // namespace qwn
