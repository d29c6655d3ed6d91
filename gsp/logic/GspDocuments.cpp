/*
 * Turns the GSP document tree into TAB-indented text and back, keeps that text and the document
 * rows in the database, and finds a document's file on disk. DocumentTreeText writes the nodes
 * depth-first and reads lines back, using childrenAt to attach each line along the right edge of
 * the tree built so far. Every GspDocuments change goes through saveWith, which stores the whole
 * tree text and the single row statement together in one transaction. resolveDocumentFile
 * canonicalises the path, confines it to the folder, and then asks kindOf whether the file may be
 * handed on.
 */
#include "gsp/GspDocuments.h"

#include "data/Sql.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "os/AppPath.h"
#include "os/HeldFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <cerrno>

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");
const QString kLevelError = QStringLiteral("Invalid item level assignment");

// Pre-order recursion: a node A with a child B gives "A\r\n\tB\r\n".
void writeNodes(const QList<DocumentNode> &nodes, int depth, QString &text)
{
    for (const DocumentNode &node : nodes) {
        text += QString(depth, QLatin1Char('\t')) + node.name + QStringLiteral("\r\n");
        writeNodes(node.children, depth + 1, text);
    }
}

// The last node at a depth along the right edge of the tree read so far.
QList<DocumentNode> *childrenAt(QList<DocumentNode> &nodes, int depth)
{
    // The caller must ensure every level above depth has a last node; read does this by allowing
    // at most one level deeper than the previous line. For example, after A (depth 0) and B (depth
    // 1), a depth-2 line lands in B's children.
    QList<DocumentNode> *level = &nodes;
    for (int d = 0; d < depth; ++d)
        level = &level->last().children;
    return level;
}

} // namespace

namespace DocumentTreeText {

QString write(const QList<DocumentNode> &nodes)
{
    QString text;
    writeNodes(nodes, 0, text);
    return text;
}

ReadResult read(const QString &text)
{
    ReadResult result;
    int previous = -1; // the depth of the line before; the first node lands on the top level
    // Splitting on LF and stripping a trailing CR accepts both LF and CR LF text.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Skipped lines leave previous unchanged, so they do not affect the depth check.
        if (line.isEmpty() || line == QString(QChar(26)))
            continue;
        int depth = 0;
        // TABs and spaces can be mixed, and each counts as one level; "\t C" has depth 2.
        while (depth < line.size() && (line.at(depth) == QLatin1Char('\t') || line.at(depth) == QLatin1Char(' ')))
            ++depth;
        // The first line's indentation is ignored, so childrenAt is never asked to descend into an
        // empty list.
        if (previous < 0)
            depth = 0;
        else if (depth > previous + 1) {
            // The nodes appended so far are returned along with the error.
            result.error = kLevelError;
            return result;
        }
        childrenAt(result.nodes, depth)->append({line.mid(depth).trimmed(), {}});
        previous = depth;
    }
    return result;
}

} // namespace DocumentTreeText

QString GspDocuments::nodePath(const QStringList &names)
{
    QString path;
    // {"A","B"} gives "A\B\"; an empty list gives an empty path.
    for (const QString &name : names)
        path += name + QLatin1Char('\\');
    return path;
}

std::optional<QString> GspDocuments::storedTree()
{
    const ResultSet rows = m_connection.query(kProvider, "Select * from GspTreeFile");
    // Only the first row is read.
    if (rows.rowCount() == 0)
        return std::nullopt;
    return rows.value(0, QStringLiteral("GspFile")).toString();
}

std::optional<DocumentRow> GspDocuments::document(const QString &path)
{
    const ResultSet rows = m_connection.query(kProvider, Sql("Select * from GspFilePath Where TreeNodeName=") + Sql::text(path));
    if (rows.rowCount() == 0)
        return std::nullopt;
    return DocumentRow{rows.value(0, QStringLiteral("FileMemo")).toString().trimmed(),
                       rows.value(0, QStringLiteral("FilePath")).toString().trimmed()};
}

void GspDocuments::storeTree(const QString &treeText)
{
    // Existence is checked on each call; the update has no WHERE, so it rewrites every stored row.
    const bool stored = m_connection.query(kProvider, "Select * from GSPTreeFile").rowCount() > 0;
    if (stored)
        m_connection.execute(kProvider, Sql("Update GspTreeFile Set GspFile=") + Sql::text(treeText));
    else
        m_connection.execute(kProvider, Sql("Insert into  GspTreeFile (GspFile) Values(") + Sql::text(treeText) + ")");
}

void GspDocuments::saveWith(const QString &treeText, const Sql &statement)
{
    // The tree text and the row statement are committed together; an exception before commit skips
    // it.
    TransactionScope transaction(m_connection, kProvider);
    storeTree(treeText);
    // saveTree passes an empty statement, so only the tree is stored.
    if (!statement.isEmpty())
        m_connection.execute(kProvider, statement);
    transaction.commit();
}

void GspDocuments::saveTree(const QString &treeText)
{
    saveWith(treeText, Sql());
}

void GspDocuments::addDocument(const QString &treeText, const QString &path, const DocumentRow &row)
{
    saveWith(treeText, Sql("insert into GspFilePath (TreeNodeName,FileMemo,FilePath) Values(") + Sql::text(path) + ","
                           + Sql::trimmedText(row.memo) + "," + Sql::trimmedText(row.filePath) + ")");
}

void GspDocuments::changeDocument(const QString &treeText, const QString &oldPath, const QString &newPath, const DocumentRow &row)
{
    saveWith(treeText, Sql("Update GspFilePath Set TreeNodeName=") + Sql::text(newPath) + ",FileMemo=" + Sql::trimmedText(row.memo)
                           + ",FilePath=" + Sql::trimmedText(row.filePath) + " Where TreeNodeName=" + Sql::text(oldPath));
}

void GspDocuments::deleteDocument(const QString &treeText, const QString &path)
{
    saveWith(treeText, Sql("Delete GspFilePath Where TreeNodeName=") + Sql::text(path));
}

QString gspDocumentFolder(const QString &setting)
{
    const QString folder = setting.trimmed();
    // A non-blank setting has its backslashes turned into "/".
    return folder.isEmpty() ? appPath() + QStringLiteral("Report") : QDir::fromNativeSeparators(folder);
}

namespace {

// Programs, scripts and launchers: handed to the desktop they would run rather than open. A
// file's kind may be read from its first bytes, so it is opened through HeldFiles: a database
// file the server holds, under whatever name, is told apart and never opened here.
DocumentFile::Verdict kindOf(const QFileInfo &file)
{
    // Matched against QFileInfo::suffix, the part after the last dot, without regard to case, so
    // "a.tar.SH" counts as "sh".
    static const QStringList suffixes{
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("msi"),
        QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("cpl"), QStringLiteral("hta"), QStringLiteral("vbs"),
        QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"), QStringLiteral("wsh"),
        QStringLiteral("ps1"), QStringLiteral("reg"), QStringLiteral("lnk"), QStringLiteral("url"), QStringLiteral("jar"),
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("csh"), QStringLiteral("py"), QStringLiteral("pl"),
        QStringLiteral("rb"), QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("bin")};
    // Name and permission are checked first, so these files are never opened for reading.
    if (file.isExecutable() || suffixes.contains(file.suffix(), Qt::CaseInsensitive))
        return DocumentFile::Verdict::Executable;
    static const QStringList kinds{
        QStringLiteral("application/x-executable"), QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"), QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"), QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-executable-script")};
    QFile content(file.filePath());
    const bool readable = HeldFiles::open(content, QIODevice::ReadOnly);
    // An open that fails with EBUSY is reported as Held, and no content is read.
    if (!readable && errno == EBUSY)
        return DocumentFile::Verdict::Held;
    // A file that cannot be read is known by its name alone.
    const QMimeDatabase types;
    const QMimeType type = readable ? types.mimeTypeForFileNameAndData(file.filePath(), &content)
                                    : types.mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    // inherits also matches subtypes of each listed kind.
    for (const QString &kind : kinds) {
        if (type.inherits(kind))
            return DocumentFile::Verdict::Executable;
    }
    return DocumentFile::Verdict::Open;
}

} // namespace

DocumentFile resolveDocumentFile(const QString &folder, const QString &filePath)
{
    DocumentFile result;
    // An empty canonical path means the folder does not exist; the result then stays NotInFolder.
    const QString root = QFileInfo(folder).canonicalFilePath();
    // A stored "sub\a.pdf" becomes "sub/a.pdf".
    const QString relative = QString(filePath.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (root.isEmpty() || relative.isEmpty())
        return result;
    const QFileInfo file(root + QLatin1Char('/') + relative);
    const QString canonical = file.canonicalFilePath();
    // The canonical path resolves links and "..", so "../x" and a sibling folder such as "ReportX"
    // fail the root-plus-slash prefix test; directories and missing files are refused too.
    if (canonical.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')) || !QFileInfo(canonical).isFile())
        return result;
    result.verdict = kindOf(QFileInfo(canonical));
    // A Held result keeps its path, while an Executable result leaves file empty.
    if (result.verdict != DocumentFile::Verdict::Executable)
        result.file = canonical;
    return result;
}

} // namespace qwn
