#include "tests/report/ReportTestSupport.h"

#include "platform/report/Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace qwn::test {

void writeTemplate(const QString &name, const QString &text)
{
    const QString path = Report::templatePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

static QString run(const char *program, const QStringList &arguments)
{
    QProcess process;
    process.start(QString::fromUtf8(program), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString &path)
{
    return run(PDFTOTEXT_PROGRAM, {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QString pdfDrawnText(const QString &path)
{
    return run(PDFTOTEXT_PROGRAM, {QStringLiteral("-raw"), path, QStringLiteral("-")}).remove(QRegularExpression(QStringLiteral("\\s")));
}

int pdfPageCount(const QString &path)
{
    const QString info = run(PDFINFO_PROGRAM, {path});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace qwn::test
