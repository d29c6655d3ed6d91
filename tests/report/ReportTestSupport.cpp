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
    // The CJK fonts share glyphs between characters and radicals, and the PDF's text map names
    // the radical ("⼤" for "大", "⻚" for "页"). The simplified radicals, and "⼾" (which would
    // normalise to the traditional "戶"), are mapped here; the other Kangxi radicals normalise.
    static const QString radicals = QStringLiteral("⼾⺰⻅⻈⻉⻋⻐⻓⻔⻙⻚⻛⻜⻠⻢⻥⻦⻧⻨⻩⻪⻬⻮⻰⻳");
    static const QString characters = QStringLiteral("户纟见讠贝车钅长门韦页风飞饣马鱼鸟卤麦黄黾齐齿龙龟");
    QString text = run(PDFTOTEXT_PROGRAM, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (QChar &c : text) {
        const qsizetype i = radicals.indexOf(c);
        if (i >= 0)
            c = characters.at(i);
    }
    text = text.normalized(QString::NormalizationForm_KC);
    return text;
}

int pdfPageCount(const QString &path)
{
    const QString info = run(PDFINFO_PROGRAM, {path});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace qwn::test
