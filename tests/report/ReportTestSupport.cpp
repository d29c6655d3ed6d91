/*
 * Helpers for the report tests: one writes a template file where `Report::templatePath` places it,
 * and the others read a written PDF back through the `pdftotext` and `pdfinfo` programs. Every PDF
 * reader goes through `run`, which gives an empty string when the program fails or outlasts the
 * leeway, so a failed read shows up as missing text or a page count of -1.
 * `pdfWordsOutsideTheirCell` sets the word boxes of the PDF against the prepared pages' text rects
 * to find words that spill out of their cell.
 */
#include "tests/report/ReportTestSupport.h"

#include "platform/report/Report.h"
#include "tests/support/Leeway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace qwn::test {

// If the file cannot be opened, QVERIFY records the failure and returns from this helper only, so
// the calling test runs on without a template.
void writeTemplate(const QString &name, const QString &text)
{
    const QString path = Report::templatePath(name);
    // Creates the folders that are missing, such as the Reports folder of a fresh test home,
    // before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A timeout, a nonzero exit code and empty output all give the same empty string.
static QString run(const char *program, const QStringList &arguments)
{
    QProcess process;
    process.start(QString::fromUtf8(program), arguments);
    if (!process.waitForFinished(kLeewayMs) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString &path)
{
    // "-layout" keeps the page positions of the text, and "-" sends it to standard output.
    return run(PDFTOTEXT_PROGRAM, {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QString pdfDrawnText(const QString &path)
{
    // "-raw" keeps content-stream order, and dropping every blank and line break joins a text
    // wrapped over several lines of its cell back into one string.
    return run(PDFTOTEXT_PROGRAM, {QStringLiteral("-raw"), path, QStringLiteral("-")}).remove(QRegularExpression(QStringLiteral("\\s")));
}

QString pdfWordsOutsideTheirCell(const QString &path, const QList<PreparedPage> &pages)
{
    const QString boxes = run(PDFTOTEXT_PROGRAM, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // Under the page alternative all four captures stay empty, which is how the loop tells a page
    // start from a word.
    const QRegularExpression pageOrWord(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // A point is 1/72 inch and an inch is 25.4 mm, so 72 pt becomes 25.4 mm.
    constexpr double kMmPerPoint = 25.4 / 72.0;
    constexpr double kLeewayMm = 0.05; // of the points the PDF's numbers are rounded to
    QStringList faults;
    qsizetype page = -1;
    for (const QRegularExpressionMatch &match : pageOrWord.globalMatch(boxes)) {
        if (match.captured(1).isEmpty()) { // a page begins
            ++page;
            continue;
        }
        // Catches a word met before any page, or on a page past the prepared ones.
        if (page < 0 || page >= pages.size())
            return QStringLiteral("the PDF has more pages than were prepared");
        const QRectF word(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()) * kMmPerPoint,
                          QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()) * kMmPerPoint);
        // A text counts as reached only when its rect, shrunk by the leeway, still meets the word,
        // so a word that only grazes a neighbouring cell's edge is not counted.
        int touched = 0; // texts whose rect the word reaches into
        bool within = false;
        for (const PreparedItem &item : pages.at(page)) {
            if (item.kind != ReportObject::Kind::Text || item.text.isEmpty()
                || !item.rect.adjusted(kLeewayMm, kLeewayMm, -kLeewayMm, -kLeewayMm).intersects(word))
                continue;
            ++touched;
            // This holds the last text reached, which is the only one when `touched` is 1.
            within = item.rect.adjusted(-kLeewayMm, -kLeewayMm, kLeewayMm, kLeewayMm).contains(word);
        }
        if (touched != 1 || !within)
            faults.append(QStringLiteral("\"%1\" on page %2 from %3, %4 to %5, %6 mm reaches into %7 texts")
                              .arg(match.captured(5))
                              .arg(page + 1)
                              .arg(word.left(), 0, 'f', 2)
                              .arg(word.top(), 0, 'f', 2)
                              .arg(word.right(), 0, 'f', 2)
                              .arg(word.bottom(), 0, 'f', 2)
                              .arg(touched));
    }
    // No page at all means pdftotext failed or wrote something else, so its whole output is
    // returned for the test message.
    if (page < 0)
        return QStringLiteral("no page in:\n") + boxes;
    return faults.join(QLatin1Char('\n'));
}

int pdfPageCount(const QString &path)
{
    const QString info = run(PDFINFO_PROGRAM, {path});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace qwn::test
