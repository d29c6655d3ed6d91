// What reading a plain sheet file costs: for each shape of .csv under 10 MB, ordinary and made to
// hurt, the time to read it (or to refuse it), the memory the process took at its peak beyond
// what it held before, and what each row of the result holds, beside the same rows made as
// lists of texts. Goals: within about 2 s and 200 MB a file, tens of bytes a row of short cells.
//
//   sheet_rows [folder for the files, default a temporary one]

#include "bench/BenchShop.h"
#include "masterdata/MemberImport.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace qwn;

namespace {

constexpr qsizetype kTenMegabytes = 10'000'000;

// A status line of this process in KiB ("VmRSS", "VmHWM").
qint64 statusKiB(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

struct Shape
{
    const char *name;
    std::function<QByteArray()> bytes;
    bool members = false; // read for the member import (headings picked), not as a plain sheet
};

QByteArray repeatedTo(const QByteArray &piece, qsizetype size)
{
    return piece.repeated(size / piece.size());
}

QByteArray memberSheet(int rows)
{
    QByteArray csv = "会员卡号,客户名称,编号,卡类型,备注,折扣率,性别,身份证,地址,电话,拼音编码,应收款项,应付款项,信用额度,总消费,低分,计数,积分,使用\n";
    for (int n = 0; n < rows; ++n)
        csv += QStringLiteral("8%1,会员%1,B%1,金卡,导入,95,男,440102198001011234,广州市越秀区东风路%2号,138%1,HY%1,0,500,0,%3,0,100,%4,1\n")
                   .arg(n, 8, 10, QLatin1Char('0'))
                   .arg(n % 500)
                   .arg(n % 3000)
                   .arg(n % 30)
                   .toUtf8();
    return csv;
}

QList<Shape> shapes()
{
    return {
        {"10 MB, 100,000 rows of ten 9-character cells", []() -> QByteArray { return repeatedTo("abcdefghi,abcdefghi,abcdefghi,abcdefghi,abcdefghi,abcdefghi,abcdefghi,abcdefghi,abcdefghi,abcdefghi\n", kTenMegabytes); }},
        {"1,000,000 one-character lines (2 MB)", []() -> QByteArray { return QByteArray("x\n").repeated(1'000'000); }},
        {"10 MB of one-character lines", []() -> QByteArray { return repeatedTo("x\n", kTenMegabytes); }},
        {"10 MB of four one-character cells a line", []() -> QByteArray { return repeatedTo("a,b,c,d\n", kTenMegabytes); }},
        {"10 MB of blank rows a million commas wide, then a cell", []() -> QByteArray { return repeatedTo(QByteArray(1'000'000, ',') + '\n', kTenMegabytes - 2) + "x\n"; }},
        {"10 MB of rows of two empty fields, then a cell", []() -> QByteArray { return repeatedTo(",,\n", kTenMegabytes - 2) + "x\n"; }},
        {"one quoted cell of 10 MB", []() -> QByteArray { return '"' + QByteArray(kTenMegabytes - 2, 'x') + '"'; }},
        {"10 MB of empty lines", []() -> QByteArray { return QByteArray(kTenMegabytes, '\n'); }},
        {"10 MB of empty lines, then a cell", []() -> QByteArray { return QByteArray(kTenMegabytes - 1, '\n') + 'x'; }},
        {"20,000 members for the member import", []() -> QByteArray { return memberSheet(20'000); }, true},
        {"10 MB of members for the member import", []() -> QByteArray { return memberSheet(60'000); }, true},
    };
}

// Reads the file in this process, fresh, and prints one line: the peak is this process's own.
void measure(const Shape &shape, const QString &file)
{
    const qint64 fileBytes = QFileInfo(file).size();
    SheetRows rows;
    QString refusal;
    const qint64 before = statusKiB("VmRSS");
    const bench::Cost cost = bench::timedCost([&] {
        try {
            rows = shape.members ? MemberImport::read(file) : SheetReader::read(file);
        } catch (const SheetError &error) {
            refusal = error.message();
        }
    });
    const double peakMB = double(statusKiB("VmHWM") - before) / 1024.0;
    std::printf("%-56s %4.1f MB %6.0f ms (cpu %5.0f)  peak +%5.1f MB  ", shape.name, double(fileBytes) / 1e6, cost.wallMs,
                cost.cpuMs, peakMB);
    if (!refusal.isEmpty()) {
        std::printf("refused: %s\n", qPrintable(refusal.section(u':', 0, 0)));
        return;
    }
    if (rows.isEmpty()) {
        std::printf("no rows\n");
        return;
    }
    std::printf("%lld rows x %lld, %.1f bytes a row", qlonglong(rows.size()), qlonglong(rows.width()),
                double(rows.heldBytes()) / double(rows.size()));
    // The same rows as lists of texts, as every reader held them before.
    const qint64 listsBefore = statusKiB("VmRSS");
    const QList<QStringList> lists = rows;
    std::printf(" (as lists %.1f)\n", double(statusKiB("VmRSS") - listsBefore) * 1024.0 / double(rows.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<Shape> all = shapes();
    // sheet_rows --shape N FILE: the run of one shape, in a process of its own so that its peak
    // memory is its own.
    if (argc == 4 && qstrcmp(argv[1], "--shape") == 0) {
        measure(all.value(QByteArray(argv[2]).toInt()), QString::fromLocal8Bit(argv[3]));
        return 0;
    }
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("sheet.csv"));
    for (qsizetype n = 0; n < all.size(); ++n) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(all.at(n).bytes()) < 0) {
            std::printf("%s: cannot write %s\n", all.at(n).name, qPrintable(file));
            return 1;
        }
        out.close();
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--shape"), QString::number(n), file});
        if (!run.waitForFinished(-1) || run.exitCode() != 0)
            std::printf("%s: the run failed\n", all.at(n).name);
    }
    QFile::remove(file);
    return 0;
}
