#include "tests/tiers/FileDoors.h"

#include "tests/tiers/IncludeEdges.h"
#include "tests/tiers/SqlDoors.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace qwn::test {

namespace {

// A source's code, line by line as the file has them: line comments and include lines blanked.
QStringList codeLines(const QStringList &lines)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\b)re"));
    QStringList code;
    for (const QString &line : lines) {
        const qsizetype comment = line.indexOf(QLatin1String("//"));
        const QString kept = comment < 0 ? line : line.left(comment);
        code.append(include.match(kept).hasMatch() ? QString() : kept);
    }
    return code;
}

// The arguments of the call whose "(" is at open, split at its top-level commas, each trimmed.
QStringList arguments(const QString &code, qsizetype open)
{
    QStringList found;
    QString current;
    int depth = 0;
    QChar quote;
    for (qsizetype i = open + 1; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                current += code.at(i++);
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (depth-- == 0)
                break;
        } else if (c == QLatin1Char(',') && depth == 0) {
            found.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty() || !found.isEmpty())
        found.append(current.trimmed());
    return found;
}

// The class of Qt's (Q and a capital) that `name` is last declared as before `before` in the
// code, else in the header beside it (a member); empty where neither declares it so.
QString qtTypeOf(const QString &name, const QString &code, qsizetype before, const QString &header)
{
    const QString n = QRegularExpression::escape(name);
    const QRegularExpression declared(
        QStringLiteral(R"re(\b(Q[A-Z]\w*)\s*(?:>\s*)?(?:[*&]\s*)?\b%1\s*[;({=,)\[])re"
                       R"re(|\b%1\s*=\s*(?:new\s+|std::make_\w+<\s*)?(Q[A-Z]\w*)\b)re")
            .arg(n));
    QString type;
    for (auto it = declared.globalMatch(code.left(before)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        type = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    }
    if (type.isEmpty() && !header.isEmpty()) {
        const QRegularExpressionMatch m = declared.match(header);
        type = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    }
    return type;
}

// The offsets in the code of what opens a file by its name past the door.
QList<qsizetype> findsIn(const QString &code, const QString &header)
{
    static const QRegularExpression byName(QStringLiteral(
        R"re((?<![\w>.])::(?:open|openat|creat)\s*\(|\bfopen\s*\(|\bQFile::copy\s*\()re"
        R"re(|\b(?:QSaveFile|QTemporaryFile|QLockFile|QSerialPort|QSettings)\s*(?:>\s*)?(?:\w+\s*)?[({])re"
        R"re(|\bstd::[io]?fstream\b)re"
        R"re(|\bQPdfWriter\s*(?:\w+\s*)?\(\s*(?!&))re"
        // A writer of pictures, unless it is made on a device.
        R"re(|\bQImageWriter\b(?!\s*(?:\w+\s*)?[({]\s*&))re"
        // The file a printer writes.
        R"re(|\bsetOutputFileName\s*\()re"
        // A picture from a file: a first argument that is a name, not a size, a resource, data or
        // a declared parameter.
        R"re(|\bQ(?:Image|Pixmap|Movie|ImageReader|Icon)\s*(?:\w+\s*)?\(\s*)re"
        R"re((?![\s)&]|const\b|QStringLiteral\(":|":|QByteArray\b|QSize\b|\d|[\w:]*::k[A-Z])re"
        R"re(|\w+(?:\s+|\s*[*&]\s*)\w+\s*[,)=]))re"
        // A load of Qt's on a temporary: QImage().load(name).
        R"re(|\bQ[A-Z]\w*\s*(?:\(\s*\)|\{\s*\})\s*\.\s*load\s*\()re"));
    static const QRegularExpression call(QStringLiteral(R"re(\b(\w+)\s*(?:\.|->)\s*(open|load)\s*\()re"));
    static const QRegularExpression mode(QStringLiteral(R"re(\b(?:QIODevice|QIODeviceBase|QFile|QFileDevice)::)re"));
    QList<qsizetype> finds;
    for (auto it = byName.globalMatch(code); it.hasNext();)
        finds.append(it.next().capturedStart());
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringList args = arguments(code, m.capturedEnd() - 1);
        if (args.isEmpty() || args.constFirst().isEmpty())
            continue; // an open or a load of what the object already names: a data set's, an atomic's
        const QString type = qtTypeOf(m.captured(1), code, m.capturedStart(), header);
        bool opens = false;
        if (m.captured(2) == QLatin1String("load")) {
            // A load of Qt's from a file, not from a device.
            opens = !type.isEmpty() && !args.constFirst().startsWith(QLatin1Char('&'));
        } else if (type != QLatin1String("QBuffer")) {
            // With a mode written out, or a mode held in a variable: one declared as one, or the
            // only argument of a device of Qt's (a descriptor's open names the mode second).
            const QString first = args.constFirst();
            const bool modeVariable = QRegularExpression(
                                          QStringLiteral(R"re(\bOpenMode(?:Flag)?\s*&?\s*\b%1\b)re").arg(QRegularExpression::escape(first)))
                                          .match(code)
                                          .hasMatch();
            opens = mode.match(first).hasMatch() || modeVariable || (args.size() == 1 && !type.isEmpty());
        }
        if (opens)
            finds.append(m.capturedStart());
    }
    return finds;
}

} // namespace

FileDoors::Finds FileDoors::opensPastTheDoor(const QString &projectRoot)
{
    static const QRegularExpression mark(QStringLiteral(R"re(//.*\b%1\s*(.*)$)re").arg(QRegularExpression::escape(QLatin1String(kMark))),
                                         QRegularExpression::CaseInsensitiveOption);
    Finds finds;
    const auto inTiers = [](const QString &path) { return !IncludeEdges::tierOf(path).isEmpty(); };
    forEachSource(projectRoot, QString(), inTiers, [&](const QString &path, const QString &text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        const QStringList code = codeLines(lines);
        // The line each mark marks (its own, or the next where it stands alone) and why.
        std::map<qsizetype, std::pair<qsizetype, QString>> marks;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = mark.match(lines.at(i));
            if (m.hasMatch())
                marks[code.at(i).trimmed().isEmpty() ? i + 1 : i] = {i, m.captured(1).trimmed()};
        }
        QString header;
        if (path.endsWith(QLatin1String(".cpp"))) {
            QFile file(QFileInfo(projectRoot + QLatin1Char('/') + path).path() + QLatin1Char('/')
                       + QFileInfo(path).completeBaseName() + QStringLiteral(".h"));
            if (file.open(QIODevice::ReadOnly))
                header = codeLines(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))).join(QLatin1Char('\n'));
        }
        const QString joined = code.join(QLatin1Char('\n'));
        QSet<qsizetype> found;
        for (const qsizetype offset : findsIn(joined, header))
            found.insert(joined.left(offset).count(QLatin1Char('\n')));
        for (const qsizetype line : found) {
            const auto marked = marks.find(line);
            const QString place = QStringLiteral("%1:%2: ").arg(path).arg(line + 1);
            if (marked == marks.end() || marked->second.second.isEmpty())
                finds.unmarked.append(place + code.at(line).trimmed());
            else
                finds.marked.append(place + marked->second.second);
        }
        for (const auto &[line, marking] : marks) {
            if (!found.contains(line))
                finds.stray.append(QStringLiteral("%1:%2").arg(path).arg(marking.first + 1));
        }
    });
    // By file, and in a file by line.
    const auto byPlace = [](const QString &a, const QString &b) {
        const QString pathA = a.section(QLatin1Char(':'), 0, 0);
        const QString pathB = b.section(QLatin1Char(':'), 0, 0);
        if (pathA != pathB)
            return pathA < pathB;
        return a.section(QLatin1Char(':'), 1, 1).toInt() < b.section(QLatin1Char(':'), 1, 1).toInt();
    };
    for (QStringList *list : {&finds.unmarked, &finds.marked, &finds.stray})
        std::sort(list->begin(), list->end(), byPlace);
    return finds;
}

QStringList FileDoors::buildFileDialogs(const QString &projectRoot)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include[^\n]*)re"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression dialog(QStringLiteral(
        R"re(\bQ(?:File|Print|PageSetup|PrintPreview)Dialog\s*(?:\w+\s*)?[({;])re"
        R"re(|\bnew\s+Q(?:File|Print|PageSetup|PrintPreview)Dialog\b)re"
        R"re(|\bQFileDialog::get\w+\s*\(|\bpublic\s+Q(?:File|Print|PageSetup|PrintPreview)Dialog\b)re"));
    return sourcesWhere(
        projectRoot, QString(), [](const QString &path) { return !IncludeEdges::tierOf(path).isEmpty(); },
        [](QString code) { return dialog.match(code.replace(include, QString())).hasMatch(); });
}

} // namespace qwn::test
