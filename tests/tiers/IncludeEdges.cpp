/*
 * Checks the project's sources against a layering of folders into tiers. tierOf maps a path to its
 * tier by the longest listed folder, and allowed lets a file include a header only of a tier that
 * its own reaches through kEdges, a private edge counting only for a .cpp file. violations and
 * ownHeaderFirst walk every tier file for bad includes and wrong first lines, foldersWithoutTier
 * finds source folders in no tier, and businessTables, tablesNamedIn and writesInWindows search
 * sources for table names and SQL writes inside string literals.
 */
#include "tests/tiers/IncludeEdges.h"

#include <utility>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace qwn::test {

namespace {

// Folders from the project root and their tiers; the longest matching folder wins.
struct Folder
{
    // A folder path from the root without its trailing slash, which tierOf appends before
    // matching.
    const char *path;
    const char *tier;
};
// Order does not matter, as tierOf keeps the longest match: server/sql/x.h is in sql, not server,
// and platform/ on its own is in no tier.
constexpr Folder kFolders[] = {
    {"os", "os"},
    {"platform/devices", "devices"},
    {"textorder", "textorder"},
    {"server/sql", "sql"},
    {"wire", "wire"},
    {"server", "server"},
    {"data", "data"},
    {"platform/services", "services"},
    {"platform/dialogs", "dialogs"},
    {"platform/sheet", "sheet"},
    {"platform/grid", "grid"},
    {"platform/chart", "chart"},
    {"platform/report", "report"},
    {"common/login", "login"},
    {"passwordhash", "passwordhash"},
    {"money", "money"},
    {"common/widgets", "commonwidgets"},
    {"common", "common"},
    {"sqldata", "scripts"},
    {"masterdata", "masterdata"},
    {"purchasing", "purchasing"},
    {"selling", "selling"},
    {"inventory", "inventory"},
    {"statistics", "statistics"},
    {"gsp", "gsp"},
    {"voice", "voice"},
    {"app", "app"},
};

// Folders from the project root whose sources belong to no tier: nobody's dependency.
constexpr const char *kOutsideTiers[] = {"tests", "bench"};

struct Edge
{
    const char *from;
    const char *to;
    // A private edge lets only the .cpp files of the from tier use the target and what it reaches
    // publicly; headers cannot, so it never passes to the tiers above.
    bool isPrivate = false;
};
// Downward only. The subsystems follow their order of building; the shell is above all of them.
constexpr Edge kEdges[] = {
    {"sql", "os"},
    {"sql", "textorder"},
    {"sql", "wire"}, // the engine still answers in the wire's result type
    {"server", "sql"},
    {"server", "wire"},
    {"server", "os"},
    {"server", "passwordhash"},
    {"data", "wire"},
    {"data", "os"},
    {"data", "textorder"},
    {"data", "server", true}, // the in-process transport runs the server inside the client
    {"services", "data"},
    {"dialogs", "os"},
    {"dialogs", "services"},
    {"sheet", "os"},
    {"devices", "os"},
    {"grid", "services"},
    {"grid", "dialogs"},
    {"grid", "sheet"},
    {"grid", "data"},
    {"grid", "money"},
    {"chart", "data"},
    {"chart", "money"},
    {"report", "services"},
    {"report", "dialogs"},
    {"report", "data"},
    {"report", "os"},
    {"report", "money"},
    {"login", "data"},
    {"login", "passwordhash"},
    {"common", "login"},
    {"common", "money"},
    {"common", "services"},
    {"common", "sheet"},
    {"commonwidgets", "common"},
    {"commonwidgets", "grid"},
    {"commonwidgets", "report"},
    {"scripts", "login"},
    {"masterdata", "commonwidgets"},
    {"masterdata", "scripts"},
    {"purchasing", "masterdata"},
    {"selling", "purchasing"},
    {"selling", "devices"},
    {"inventory", "selling"},
    {"statistics", "inventory"},
    {"statistics", "chart"},
    {"gsp", "statistics"},
    {"app", "gsp"},
    {"voice", "devices"},
    {"voice", "common"},
};

// The tiers a tier may use through public edges, itself included.
QSet<QString> publicReach(const QString &tier)
{
    // Filled once per tier and kept for the run; the recursion ends only because kEdges has no
    // cycle.
    static QHash<QString, QSet<QString>> cache;
    if (const auto found = cache.constFind(tier); found != cache.constEnd())
        return *found;
    // Starts with the tier itself, so a file may always include its own tier's headers; a tier
    // with no edges reaches only itself.
    QSet<QString> reach{tier};
    for (const Edge &edge : kEdges) {
        // Private edges are not followed: publicReach("data") takes wire, os and textorder but not
        // server, giving {data, wire, os, textorder}.
        if (!edge.isPrivate && tier == QLatin1String(edge.from))
            reach.unite(publicReach(QString::fromLatin1(edge.to)));
    }
    cache.insert(tier, reach);
    return reach;
}

bool isHeader(const QString &path)
{
    return path.endsWith(QLatin1String(".h"));
}

bool reachesPrivately(const QString &tier, const QString &target)
{
    for (const Edge &edge : kEdges) {
        // For data, the private edge to server reaches server, sql, wire, os, passwordhash and
        // textorder, so data's .cpp files may include any of them.
        if (edge.isPrivate && tier == QLatin1String(edge.from)
            && publicReach(QString::fromLatin1(edge.to)).contains(target))
            return true;
    }
    return false;
}

QStringList includesOf(const QString &fileName)
{
    // Only quoted includes are read, so angle-bracket includes are never checked.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QFile file(fileName);
    // An unreadable file yields no includes and so no violation.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList headers;
    for (auto it = include.globalMatch(text); it.hasNext();) {
        const QString header = it.next().captured(1);
        // Generated .moc files are no headers of a tier and are dropped.
        if (!header.endsWith(QLatin1String(".moc")))
            headers.append(header);
    }
    return headers;
}

} // namespace

QString IncludeEdges::tierOf(const QString &path)
{
    QString best, tier;
    for (const Folder &folder : kFolders) {
        // The slash makes server/ miss a folder such as serverx/.
        const QString prefix = QString::fromLatin1(folder.path) + QLatin1Char('/');
        // For server/sql/Engine.h both server/ and server/sql/ match; the longer, server/sql/,
        // wins and gives sql.
        if (path.startsWith(prefix) && prefix.size() > best.size()) {
            best = prefix;
            tier = QString::fromLatin1(folder.tier);
        }
    }
    return tier;
}

bool IncludeEdges::allowed(const QString &file, const QString &header)
{
    const QString from = tierOf(file);
    const QString to = tierOf(header);
    // A file in no tier, a test for one, may include anything.
    if (from.isEmpty())
        return true;
    // Checked on the include's own text: a bare name such as "X.h" has no folder and therefore no
    // tier, so a tier file may not include it.
    if (to.isEmpty())
        return false; // tests and tools are nobody's dependency
    // data/Foo.cpp including a server header passes through the private edge; data/Foo.h including
    // the same header does not.
    return publicReach(from).contains(to) || (!isHeader(file) && reachesPrivately(from, to));
}

namespace {

// The project's headers and sources that belong to a tier, as paths from the root (ending in '/').
QStringList tierFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // it.next() is absolute; root ends in '/', so cutting its length leaves a path such as
        // selling/logic/X.cpp.
        const QString path = it.next().mid(root.size());
        if (!IncludeEdges::tierOf(path).isEmpty())
            files.append(path);
    }
    return files;
}

bool isOutsideTiers(const QString &path)
{
    for (const char *folder : kOutsideTiers) {
        if (path.startsWith(QString::fromLatin1(folder) + QLatin1Char('/')))
            return true;
    }
    return false;
}

// The folders under root (a path ending in '/') holding sources, as paths from the root; build
// trees and hidden folders left out.
void collectSourceFolders(const QString &root, const QString &folder, QStringList &found)
{
    const QDir dir(root + folder);
    // A folder with CMakeCache.txt is a build tree; neither it nor anything below it is visited.
    if (dir.exists(QStringLiteral("CMakeCache.txt")))
        return;
    // The root itself is never listed, and a folder holding only subfolders is not either, though
    // its subfolders are searched.
    if (!folder.isEmpty() && !dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files).isEmpty())
        found.append(folder);
    // Without QDir::Hidden in the filter, hidden folders are never entered.
    for (const QString &child : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        collectSourceFolders(root, folder + child + QLatin1Char('/'), found);
}

} // namespace

QStringList IncludeEdges::foldersWithoutTier(const QString &projectRoot)
{
    // With the trailing slash, collected folders come out as paths from the root ending in '/'.
    const QString root = QFileInfo(projectRoot).absoluteFilePath() + QLatin1Char('/');
    QStringList folders;
    collectSourceFolders(root, QString(), folders);
    QStringList found;
    for (const QString &folder : std::as_const(folders)) {
        // The kept slash lets tierOf match: selling/ has tier selling, platform/ has none and is
        // reported as platform when it holds sources; chopped(1) drops the slash.
        if (!isOutsideTiers(folder) && tierOf(folder).isEmpty())
            found.append(folder.chopped(1));
    }
    found.sort();
    return found;
}

QStringList IncludeEdges::violations(const QString &projectRoot, const HeaderFolders &folders)
{
    QStringList found;
    const QString root = QFileInfo(projectRoot).absoluteFilePath() + QLatin1Char('/');
    for (const QString &path : tierFiles(root)) {
        for (const QString &header : includesOf(root + path)) {
            // An include that resolves to no file is reported as missing and not also checked
            // against the tiers.
            if (folders.fileOf(root, header).isEmpty())
                found.append(path + QStringLiteral(": ") + header + QStringLiteral(" (no such header)"));
            else if (!allowed(path, header))
                found.append(path + QStringLiteral(": ") + header);
        }
    }
    found.sort();
    return found;
}

QStringList IncludeEdges::ownHeaderFirst(const QString &projectRoot, const HeaderFolders &folders)
{
    static const QRegularExpression firstLine(QStringLiteral(R"re(^\s*#\s*(?:include\s*[<"]([^>"]+)[>"]|pragma\s+(\w+)))re"),
                                              QRegularExpression::MultilineOption);
    QStringList found;
    const QString root = QFileInfo(projectRoot).absoluteFilePath() + QLatin1Char('/');
    for (const QString &path : tierFiles(root)) {
        QFile file(root + path);
        if (!file.open(QIODevice::ReadOnly))
            continue; // listed a moment ago; a file gone since has nothing left to check
        const QRegularExpressionMatch first = firstLine.match(QString::fromUtf8(file.readAll()));
        if (isHeader(path)) {
            if (first.captured(2) != QLatin1String("once"))
                found.append(path + QStringLiteral(": does not start with #pragma once"));
            continue;
        }
        // chopped(4) drops .cpp: selling/logic/X.cpp looks for selling/logic/X.h, expected as
        // includeOf gives it, selling/X.h when selling/logic is filed under selling.
        const QString own = path.chopped(4) + QStringLiteral(".h");
        // A source without a header of its own name beside it is not checked.
        if (QFileInfo::exists(root + own) && first.captured(1) != folders.includeOf(own))
            found.append(path + QStringLiteral(": first include is not ") + folders.includeOf(own));
    }
    found.sort();
    return found;
}

QStringList IncludeEdges::businessTables(const QString &projectRoot)
{
    // Matches CREATE TABLE in any case, with an optional dbo. prefix and opening bracket,
    // capturing the bare name.
    static const QRegularExpression create(QStringLiteral(R"re(create\s+table\s+(?:dbo\.)?\[?(\w+))re"),
                                           QRegularExpression::CaseInsensitiveOption);
    QSet<QString> tables;
    // Only .sql files directly in sqldata are read, not its subfolders.
    QDirIterator it(projectRoot + QStringLiteral("/sqldata"), {QStringLiteral("*.sql")}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (auto m = create.globalMatch(QString::fromUtf8(file.readAll())); m.hasNext();)
            tables.insert(m.next().captured(1));
    }
    // The set drops a table created in several scripts to one entry before sorting.
    QStringList sorted(tables.begin(), tables.end());
    sorted.sort();
    return sorted;
}

QStringList IncludeEdges::tablesNamedIn(const QString &projectRoot, const QString &folder)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QList<QPair<QString, QRegularExpression>> tables;
    for (const QString &table : businessTables(projectRoot))
        tables.append({table, QRegularExpression(QStringLiteral("\\b") + table + QStringLiteral("\\b"),
                                                 QRegularExpression::CaseInsensitiveOption)});
    QStringList found;
    // Only the folder's own files are read, not its subfolders.
    QDirIterator it(projectRoot + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            const QString content = m.next().captured(1);
            for (const auto &[table, word] : tables) {
                // Each literal is tested against every table, so one literal naming two tables
                // gives two lines, both "file: table".
                if (content.contains(word))
                    found.append(QFileInfo(file.fileName()).fileName() + QStringLiteral(": ") + table);
            }
        }
    }
    // A file naming a table in several literals is listed once per table; the list keeps the order
    // files were read in.
    found.removeDuplicates();
    return found;
}

namespace {

// The text with its comments blanked out (line breaks kept, so lines still count), and the
// insides of string and character literals too where asked.
QString withoutComments(const QString &text, bool blankLiterals = false)
{
    QString out = text;
    // Code, Line, Block, String and Char are where the scan stands; each character is kept or
    // blanked in place, so every offset in out is the same as in text.
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/'))
                state = Line;
            else if (c == QLatin1Char('/') && next == QLatin1Char('*'))
                state = Block;
            else if (c == QLatin1Char('"'))
                state = String;
            else if (c == QLatin1Char('\''))
                state = Char;
            if (state == Line || state == Block) {
                out[i] = QLatin1Char(' ');
                out[++i] = QLatin1Char(' ');
            }
            break;
        case Line:
            if (c == QLatin1Char('\n'))
                state = Code;
            else
                out[i] = QLatin1Char(' ');
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
                state = Code;
            } else if (c != QLatin1Char('\n')) {
                // Breaks inside a block comment stay, so lineAt still counts lines right after it.
                out[i] = QLatin1Char(' ');
            }
            break;
        case String:
        case Char:
            // An escape skips the next character so \" does not end the literal; with
            // blankLiterals both are blanked, except a backslash before a line break.
            if (c == QLatin1Char('\\')) {
                if (blankLiterals && i + 1 < out.size() && next != QLatin1Char('\n'))
                    out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
            } else if (c == (state == String ? QLatin1Char('"') : QLatin1Char('\'')) || c == QLatin1Char('\n')) {
                state = Code;
            } else if (blankLiterals) {
                out[i] = QLatin1Char(' ');
            }
            break;
        }
    }
    return out;
}

int lineAt(const QString &text, qsizetype position)
{
    return int(QStringView(text).left(position).count(QLatin1Char('\n'))) + 1;
}

} // namespace

QStringList IncludeEdges::writesInWindows(const QString &projectRoot)
{
    // Any call of execute or executeInTransaction, and any mention of TransactionScope, is
    // reported whatever SQL it carries.
    static const QRegularExpression call(QStringLiteral(R"re(\b(?:execute|executeInTransaction)\s*\(|\bTransactionScope\b)re"));
    // One or more adjacent literals, read as one text.
    static const QRegularExpression literals(QStringLiteral(R"re("(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*)re"));
    // Removes the closing quote, gap and opening quote between adjacent literals.
    static const QRegularExpression quoteGap(QStringLiteral(R"re("\s*")re"));
    // Text starting with a write keyword matches, and so do write phrases anywhere; update
    // elsewhere needs a table name and set, so a word update inside a sentence does not count.
    static const QRegularExpression write(
        QStringLiteral(R"re(^\s*(?:insert|update|delete|truncate|drop|alter|create|merge)\s|\b(?:insert\s+into|delete\s+from|truncate\s+table|drop\s+table|alter\s+table|create\s+table)\s|\bupdate\s+\[?\w+\]?\s+set\s)re"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    const QDir root(projectRoot);
    QDirIterator it(projectRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = root.relativeFilePath(it.next());
        // Only files under a windows/ folder are read, and none under tests/, bench/ or a top
        // folder whose name starts with build.
        if (!path.contains(QStringLiteral("/windows/")) || path.startsWith(QStringLiteral("tests/"))
            || path.startsWith(QStringLiteral("bench/")) || path.startsWith(QStringLiteral("build")))
            continue;
        QFile file(it.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        // text keeps literals so their SQL can be read; code blanks them so a call spelled inside
        // a string is not reported. Both keep every offset, so a match in code gives its line in
        // text.
        const QString text = withoutComments(source);
        const QString code = withoutComments(source, true);
        for (auto m = call.globalMatch(code); m.hasNext();) {
            const auto match = m.next();
            found.append(QStringLiteral("%1:%2: %3").arg(path).arg(lineAt(text, match.capturedStart())).arg(match.captured().trimmed()));
        }
        for (auto m = literals.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            QString joined = match.captured();
            // The literals "insert " "into T", captured as one, become "insert into T".
            joined.replace(quoteGap, QString());
            // Drops the outer quotes, leaving insert into T for the write test.
            joined = joined.mid(1, joined.size() - 2);
            if (write.match(joined).hasMatch())
                found.append(QStringLiteral("%1:%2: \"%3\"").arg(path).arg(lineAt(text, match.capturedStart())).arg(joined));
        }
    }
    // Sorted by path first, as each line starts with it.
    found.sort();
    return found;
}

} // namespace qwn::test
