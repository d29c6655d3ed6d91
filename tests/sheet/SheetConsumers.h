#pragma once
#include "tests/support/Leeway.h"

// The programs people open our sheets with: openpyxl (Debian's python3-openpyxl) and LibreOffice
// Calc (libreoffice-calc-nogui), both installed by the setup script. Each answers nothing when the
// program is missing (a machine set up by hand), and the test skips.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

namespace qwn::test {

// A cell as openpyxl reads it: its type ("n" number, "s" text, "d" date, "f" formula), its number
// format and its value as Python prints it.
struct ConsumerCell
{
    QString type;
    QString format;
    QString value;
};

namespace detail {

// Runs a Python script that uses openpyxl with the arguments; false when python3 or openpyxl is
// missing or the script did not end.
inline bool runOpenpyxl(QProcess &python, const char *body, const QStringList &arguments)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        return false;
    const QString script = QStringLiteral("import sys\ntry:\n    import openpyxl\nexcept ImportError:\n    sys.exit(3)\n")
                           + QString::fromLatin1(body);
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!python.waitForFinished(kLeewayMs) || python.exitStatus() != QProcess::NormalExit || python.exitCode() == 3)
        return false;
    return true;
}

} // namespace detail

// The non-empty cells of the first sheet of an .xlsx by reference ("B3"), as openpyxl reads
// them; nothing when python3 or openpyxl is missing.
inline std::optional<QMap<QString, ConsumerCell>> openpyxlCells(const QString &path)
{
    QProcess python;
    if (!detail::runOpenpyxl(python,
                             "sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                             "for row in sheet.iter_rows():\n"
                             "    for c in row:\n"
                             "        if c.value is not None:\n"
                             "            sys.stdout.buffer.write(('%s\\t%s\\t%s\\t%s\\n' % (c.coordinate, c.data_type, c.number_format, c.value)).encode())\n",
                             {path}))
        return std::nullopt;
    QMap<QString, ConsumerCell> cells;
    for (const QString &line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        cells.insert(parts.value(0), {parts.value(1), parts.value(2), parts.mid(3).join(QLatin1Char('\t'))});
    }
    if (python.exitCode() != 0)
        cells.insert(QStringLiteral("error"), {QString(), QString(), QString::fromUtf8(python.readAllStandardError())});
    return cells;
}

// A cell of openpyxlCells() as "type|format|value" ("n|0.00|12.5"); "||" for an empty cell.
inline QString consumerCell(const QMap<QString, ConsumerCell> &cells, const QString &reference)
{
    const ConsumerCell cell = cells.value(reference);
    return cell.type + QLatin1Char('|') + cell.format + QLatin1Char('|') + cell.value;
}

// Puts a formula into a cell of the first sheet with openpyxl, as a user would type it; false when
// openpyxl is missing.
inline bool addFormula(const QString &path, const QString &cell, const QString &formula)
{
    QProcess python;
    return detail::runOpenpyxl(python,
                               "book = openpyxl.load_workbook(sys.argv[1])\n"
                               "book.worksheets[0][sys.argv[2]] = sys.argv[3]\n"
                               "book.save(sys.argv[1])\n",
                               {path, cell, formula})
           && python.exitCode() == 0;
}

// Writes a workbook with openpyxl: the rows into the first sheet, texts as texts, cells of the
// form "=n:12.5" as numbers, "=d:2024-06-01" as dates and "=t:2024-06-01 10:30:00" as date-times
// (openpyxl gives these a format that shows the time, midnight too); false when openpyxl is
// missing.
inline bool openpyxlWrite(const QString &path, const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << row.join(QChar(0x1F));
    QProcess python;
    return detail::runOpenpyxl(python,
                               "import datetime\n"
                               "book = openpyxl.Workbook()\n"
                               "sheet = book.active\n"
                               "for r, line in enumerate(sys.argv[2].split('\\x1e')):\n"
                               "    for c, v in enumerate(line.split('\\x1f')):\n"
                               "        if v.startswith('=n:'): v = float(v[3:])\n"
                               "        elif v.startswith('=d:'): v = datetime.datetime.strptime(v[3:], '%Y-%m-%d').date()\n"
                               "        elif v.startswith('=t:'): v = datetime.datetime.strptime(v[3:], '%Y-%m-%d %H:%M:%S')\n"
                               "        elif v == '': continue\n"
                               "        sheet.cell(row=r + 1, column=c + 1, value=v)\n"
                               "book.save(sys.argv[1])\n",
                               {path, lines.join(QChar(0x1E))})
           && python.exitCode() == 0;
}

// The rows of a .csv or tab-separated .txt as a plain program reads them: Python's csv module,
// UTF-8 after its byte-order mark, each field's text as the file holds it; nothing when python3
// is missing.
inline std::optional<QList<QStringList>> plainReaderRows(const QString &path, QChar delimiter)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        return std::nullopt;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                 "    for row in csv.reader(f, delimiter=sys.argv[2]):\n"
                                 "        sys.stdout.buffer.write('\\x1f'.join(row).encode() + b'\\x1e')\n"),
                  path, QString(delimiter)});
    if (!python.waitForFinished(kLeewayMs) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return std::nullopt;
    QList<QStringList> rows;
    for (const QString &row : QString::fromUtf8(python.readAllStandardOutput()).split(QChar(0x1E), Qt::SkipEmptyParts))
        rows << row.split(QChar(0x1F));
    return rows;
}

// The program of LibreOffice, when the machine has it.
inline QString libreOffice()
{
    for (const QString &name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return program;
    }
    return QString();
}

// The rows of the first sheet of a workbook as LibreOffice Calc computes and saves them as CSV
// (UTF-8, comma separated); nothing when LibreOffice is missing or fails.
inline std::optional<QStringList> libreOfficeRows(const QString &path)
{
    const QString program = libreOffice();
    if (program.isEmpty())
        return std::nullopt;
    QTemporaryDir out;
    QTemporaryDir profile; // a fresh profile, so that no running instance takes the job
    QProcess calc;
    calc.start(program, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), out.path(), path});
    // A first start of LibreOffice on a busy machine takes minutes; this is no measure of speed.
    if (!calc.waitForFinished(5 * kLeewayMs) || calc.exitCode() != 0)
        return std::nullopt;
    QFile csv(QDir(out.path()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv")));
    if (!csv.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The workbook saved again by LibreOffice Calc in a format of its filter names ("xlsx", "xls");
// the new file's path, nothing when LibreOffice is missing or fails. inFilter, when given, names
// the import filter and its options (LibreOffice's --infilter).
inline std::optional<QString> libreOfficeSaved(const QString &path, const QString &format, const QString &outFolder,
                                               const QString &inFilter = QString())
{
    const QString program = libreOffice();
    if (program.isEmpty())
        return std::nullopt;
    QTemporaryDir profile;
    QProcess calc;
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                          QStringLiteral("--headless")};
    if (!inFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inFilter;
    calc.start(program, arguments + QStringList{QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outFolder, path});
    const QString saved = QDir(outFolder).filePath(QFileInfo(path).completeBaseName() + QLatin1Char('.') + format);
    // A first start of LibreOffice on a busy machine takes minutes; this is no measure of speed.
    if (!calc.waitForFinished(5 * kLeewayMs) || calc.exitCode() != 0 || !QFile::exists(saved))
        return std::nullopt;
    return saved;
}

} // namespace qwn::test
