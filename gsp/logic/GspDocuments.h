#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {
class Sql;
}

namespace qwn {

class SocketConnection;

// A node of the GSP document tree: folders hold further nodes, documents are leaves with a row of
// their own in GspFilePath.
struct DocumentNode
{
    QString name;
    QList<DocumentNode> children;
    friend bool operator==(const DocumentNode &a, const DocumentNode &b)
    {
        if (a.name != b.name || a.children.size() != b.children.size())
            return false;
        for (qsizetype i = 0; i < a.children.size(); ++i) {
            if (!(a.children.at(i) == b.children.at(i)))
                return false;
        }
        return true;
    }
};

// The stored tree text: one line per node in depth-first order, as many TABs as the node's depth
// and its name, every line ended by CR LF.
namespace DocumentTreeText {

QString write(const QList<DocumentNode> &nodes);

struct ReadResult
{
    QList<DocumentNode> nodes; // the nodes read, up to a refused line
    QString error;             // empty when the whole text was read
};
// Each leading TAB or space counts one level; a line deeper than one level below the line before
// it stops the reading with "Invalid item level assignment" and keeps what was read; a line of
// the character 26 alone (and an empty line) is skipped; names are trimmed.
ReadResult read(const QString &text);

} // namespace DocumentTreeText

// A document's row: its summary and its file, relative to the document folder.
struct DocumentRow
{
    QString memo;
    QString filePath;
};

// The statements of the GSP document tree. Every change of the tree stores the whole tree text
// together with its document row in one transaction; each throws DataError.
class GspDocuments
{
public:
    explicit GspDocuments(SocketConnection &connection) : m_connection(connection) {}

    // A node's path: the names from the top level down to the node, each followed by "\".
    static QString nodePath(const QStringList &names);

    // The stored tree text; none when no tree was ever stored.
    std::optional<QString> storedTree();
    // The document row of a path; none for a folder.
    std::optional<DocumentRow> document(const QString &path);

    void saveTree(const QString &treeText);
    void addDocument(const QString &treeText, const QString &path, const DocumentRow &row);
    void changeDocument(const QString &treeText, const QString &oldPath, const QString &newPath, const DocumentRow &row);
    void deleteDocument(const QString &treeText, const QString &path);

private:
    void storeTree(const QString &treeText);
    void saveWith(const QString &treeText, const Sql &statement);

    SocketConnection &m_connection;
};

// Where a document's file lies, and whether the window may hand it to the desktop.
struct DocumentFile
{
    // Held: a database file the server holds, under whatever name: neither read nor handed on.
    enum class Verdict { Open, NotInFolder, Executable, Held };
    Verdict verdict = Verdict::NotInFolder;
    QString file; // the file's canonical path when it may be opened, or when it is held
};

// The GSP document folder: the workstation's setting, else the program folder's "Report".
QString gspDocumentFolder(const QString &setting);
// The stored or typed file name resolved in the folder, "\" read as the folder separator. Only an
// existing file inside the folder (links followed) may be opened, and never a program, a script,
// a desktop launcher or a database file the server holds.
DocumentFile resolveDocumentFile(const QString &folder, const QString &filePath);

} // namespace qwn
