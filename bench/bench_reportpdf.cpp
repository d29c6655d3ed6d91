// Writes the member list of 1,175 members (50 landscape pages) as PDF and prints how long the
// preparation and the PDF took. Usage: bench_reportpdf [output.pdf]
#include "platform/report/Report.h"
#include "platform/report/UserDataSet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace qwn;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A temporary directory serves as QWN6100_HOME for this run, with a Reports folder made in it;
    // it and all it holds go away when `home` is destroyed at the end of main.
    QTemporaryDir home;
    qputenv("QWN6100_HOME", home.path().toLocal8Bit());
    QDir().mkpath(home.path() + QStringLiteral("/Reports"));
    // REPORTS_SOURCE_DIR joins the file name by literal concatenation; if the copy fails, the
    // template load below reports the failure and the program returns 1.
    QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/会员清单.frf"), Report::templatePath(QStringLiteral("会员清单.frf")));
    // Without an argument the PDF lands in the temporary directory and is removed with it, so pass
    // a path to keep the file.
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : home.path() + QStringLiteral("/members.pdf");

    const QStringList fields = {QStringLiteral("CarID"), QStringLiteral("InsureID"), QStringLiteral("vipname"),
                                QStringLiteral("Name"), QStringLiteral("Discount"), QStringLiteral("sex"),
                                QStringLiteral("Address"), QStringLiteral("Tel"), QStringLiteral("Receive"),
                                QStringLiteral("Pay"), QStringLiteral("Consume"), QStringLiteral("ConsumePoint"),
                                QStringLiteral("Useable"), QStringLiteral("ReMark")};
    UserDataSet members(fields);
    for (int i = 1; i <= 1175; ++i) {
        // Values follow the order of `fields`; member 7 gets "M00007", "8860000007", "金卡" (7 % 3
        // is 1; only multiples of 3 get "普通卡"), "男", phone "13800000007", Receive 2.59, Consume
        // 87.5 and 7 points.
        members.appendRow({QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("8860%1").arg(i, 6, 10, QLatin1Char('0')),
                           i % 3 ? QStringLiteral("金卡") : QStringLiteral("普通卡"), QStringLiteral("会员%1").arg(i), 95,
                           i % 2 ? QStringLiteral("男") : QStringLiteral("女"), QStringLiteral("杭州市滨江区江南大道%1号").arg(i),
                           QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')), i * 0.37, 0.0, i * 12.5, i,
                           QStringLiteral("1"), QString()});
    }
    Report report;
    report.setDataSource(QStringLiteral("Customer"), &members);
    QTextStream out(stdout);
    const ReportResult loaded = report.loadTemplate(QStringLiteral("会员清单.frf"), Report::MissingTemplate::Fail);
    if (!loaded) {
        out << loaded.error() << Qt::endl;
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const ReportResult prepared = report.prepare();
    const double prepareSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    // A failed preparation skips the export and carries its error into `written`.
    const ReportResult written = prepared ? report.exportPdf(output) : prepared;
    // The second figure times the export alone, which includes its own second preparation, so it
    // is not the first figure plus writing.
    const double totalSeconds = timer.nsecsElapsed() / 1e9; // exportPdf prepares again, then writes
    if (!written) {
        out << written.error() << Qt::endl;
        return 1;
    }
    out << "pages: " << report.prepared().pages.size() << ", records: " << members.recordCount() << Qt::endl
        << "prepare: " << QString::number(prepareSeconds, 'f', 3) << " s" << Qt::endl
        << "prepare and write PDF: " << QString::number(totalSeconds, 'f', 3) << " s (" << QFile(output).size() / 1024
        << " KiB)" << Qt::endl;
    return 0;
}
