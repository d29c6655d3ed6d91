/*
 * Turns plain SQL schema scripts into batches and into an upgrade script that can run over a
 * database built by an earlier version, and copies a file while combining every byte with a key.
 * scriptBatches splits a script at its GO lines. upgradeScript runs each batch past patterns for
 * CREATE TABLE, VIEW and INDEX and wraps each in an existence test, using topLevelItems,
 * addableColumn and bare to add one guarded ALTER TABLE per column. XorCopyFile opens both of its
 * files through HeldFiles, so that a file the server holds is refused with a DataError instead of
 * being opened directly.
 */
#include "sqldata/ScriptFile.h"

#include "data/DataError.h"
#include "os/HeldFiles.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace qwn {

// The whole source is read into memory and each byte is combined with the key by XOR, so for any
// key k a byte b becomes b^k and a second pass gives b^k^k = b again.
void XorCopyFile(const QString &source, const QString &target, quint8 key, int truncate)
{
    // Both through HeldFiles: a developer may name any file, the set's own under another name
    // among them, and reading or writing it past SQLite would give up the set's locks.
    const auto refused = [](const QString &path) {
        return DataError(HeldFiles::pickedFileText(path));
    };
    QFile in(source);
    if (!HeldFiles::open(in, QIODevice::ReadOnly)) {
        // errno is tested straight after the failed open, before any other call can change it;
        // EBUSY is what separates a file the server holds from any other failure.
        if (errno == EBUSY)
            throw refused(source);
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(source).toStdString());
    }
    // Without truncate 1 the open flags below lack O_CREAT, so the target must already exist; this
    // check reports that case in its own words.
    if (truncate != 1 && !QFile::exists(target))
        throw std::runtime_error(QStringLiteral("%1 does not exist").arg(target).toStdString());
    // O_TRUNC is used only with truncate 1; otherwise writing starts at offset 0 over the old
    // bytes. 0666 is still narrowed by the process umask.
    const int fd = HeldFiles::open(target, truncate == 1 ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY, 0666);
    if (fd < 0 && errno == EBUSY)
        throw refused(target);
    QFile out;
    // With AutoCloseHandle the QFile owns the descriptor once it opens; if that open fails the
    // descriptor is still ours, so it is closed by hand before throwing.
    if (fd < 0 || !out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(target).toStdString());
    }
    QByteArray bytes = in.readAll();
    for (char &c : bytes)
        c = char(quint8(c) ^ key);
    // A short write is treated as failure, whatever number of bytes did get written.
    if (out.write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(target).toStdString());
}

QStringList scriptBatches(const QString &script)
{
    // MultilineOption makes ^ and $ match at each line, so only a line holding GO alone splits:
    // "select 1\n go \nselect 2" gives two batches, while "GOTO x" or "x GO" on one line does not
    // split.
    static const QRegularExpression go(QStringLiteral("^\\s*GO\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QStringList batches;
    for (const QString &part : script.split(go)) {
        const QString batch = part.trimmed();
        // Empty parts, from a GO at the start or end or two GO lines in a row, are dropped.
        if (!batch.isEmpty())
            batches.append(batch);
    }
    return batches;
}

namespace {

// Splits a column list at the commas outside parentheses.
QStringList topLevelItems(const QString &list)
{
    // Example: "a int, b decimal(9,2), c char(1) default ','" gives "a int", "b decimal(9,2)" and
    // "c char(1) default ','"; commas and parentheses inside quotes are skipped, and a doubled
    // quote toggles twice, so the state comes out right.
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    bool inQuote = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        else if (inQuote)
            continue;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            items.append(list.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    items.append(list.mid(start).trimmed());
    // Drops the empty items a trailing comma or ",," leaves.
    items.removeAll(QString());
    return items;
}

QString bare(const QString &name)
{
    QString n = name;
    // Example: "[Drug Info]" becomes "Drug Info"; a plain name passes unchanged.
    n.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return n;
}

QString existenceTest(const QString &object, bool table)
{
    // With table set, the IsUserTable test makes a view or other object of the same name not count
    // as the table.
    return QStringLiteral("select * from dbo.sysobjects where id = object_id(N'[dbo].[%1]')").arg(object)
           + (table ? QStringLiteral(" and OBJECTPROPERTY(id, N'IsUserTable') = 1") : QString());
}

// "c type [constraints]" as it can be added to an existing table: identity and key columns
// exist whenever the table does, and NOT NULL needs a default to be added.
QString addableColumn(const QString &definition)
{
    static const QRegularExpression keyOrIdentity(QStringLiteral("\\b(identity|primary\\s+key)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notNull(QStringLiteral("\\bnot\\s+null\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hasDefault(QStringLiteral("\\bdefault\\b"), QRegularExpression::CaseInsensitiveOption);
    // An empty result tells upgradeScript to skip the column, since it exists whenever its table
    // does.
    if (keyOrIdentity.match(definition).hasMatch())
        return QString();
    // The comment is cut before simplified() joins the lines, because a "--" left in the one-line
    // ALTER TABLE would turn the rest of it into a comment.
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    QString column = definition;
    column.remove(comment);
    // Example: "Qty int NOT NULL" becomes "Qty int", while "Qty int NOT NULL DEFAULT 0" keeps NOT
    // NULL, as existing rows then take the default.
    if (!hasDefault.match(column).hasMatch())
        column.remove(notNull);
    return column.simplified();
}

void appendBatch(QString &out, const QString &batch)
{
    // Each batch ends in its own GO line, so the result can be split again by scriptBatches.
    out += batch.trimmed() + QStringLiteral("\nGO\n");
}

} // namespace

QString upgradeScript(const QStringList &schemaScripts)
{
    // Greedy ".*" with DotMatchesEverything takes the whole body from the first "(" to the last
    // ")", across lines; capture 1 is the name, plain or bracketed.
    static const QRegularExpression createTable(QStringLiteral("^create\\s+table\\s+(?:dbo\\.)?(\\[[^\\]]+\\]|\\w+)\\s*\\((.*)\\)\\s*;?$"),
                                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression createView(QStringLiteral("^create\\s+view\\s+(?:dbo\\.)?(\\[[^\\]]+\\]|\\w+)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(QStringLiteral("^create\\s+(?:unique\\s+)?(?:(?:non)?clustered\\s+)?index\\s+"
                                                               "(\\[[^\\]]+\\]|\\w+)\\s+on\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableConstraint(QStringLiteral("^(constraint|primary\\s+key|unique|foreign\\s+key|check)\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
    QString out;
    for (const QString &script : schemaScripts) {
        for (const QString &written : scriptBatches(script)) {
            // Leading comment lines are removed, so that the patterns anchored at ^ see the CREATE
            // keyword first; the batch is written out without them.
            static const QRegularExpression leadingComments(QStringLiteral("^(\\s*--[^\n]*\n)+"));
            const QString batch = QString(written).remove(leadingComments).trimmed();
            QRegularExpressionMatch m;
            // Tables are tested first, then views, then indexes; any other batch is copied as
            // written.
            if ((m = createTable.match(batch)).hasMatch()) {
                const QString table = bare(m.captured(1));
                appendBatch(out, QStringLiteral("IF NOT EXISTS (%1)\n%2").arg(existenceTest(table, true), batch));
                // Beside the guarded CREATE, each column is also added on its own, so a table kept
                // from an older version gains the columns it lacks; table constraints and key or
                // identity columns are skipped.
                for (const QString &item : topLevelItems(m.captured(2))) {
                    if (tableConstraint.match(item).hasMatch())
                        continue;
                    const QString column = addableColumn(item);
                    if (column.isEmpty())
                        continue;
                    // simplified() leaves single spaces, so the first word is the column name:
                    // "[Qty] int" gives "Qty".
                    const QString name = bare(column.section(QLatin1Char(' '), 0, 0));
                    // Example: table Drug and column "Price money" give "IF
                    // COL_LENGTH('Drug','Price') IS NULL ALTER TABLE Drug ADD Price money".
                    appendBatch(out, QStringLiteral("IF COL_LENGTH('%1','%2') IS NULL ALTER TABLE %1 ADD %3").arg(table, name, column));
                }
            } else if ((m = createView.match(batch)).hasMatch()) {
                const QString view = bare(m.captured(1));
                // A view is dropped, when present, and then created from this version's text, so
                // its definition always matches the scripts.
                appendBatch(out, QStringLiteral("IF EXISTS (%1) DROP VIEW %2").arg(existenceTest(view, false), view));
                appendBatch(out, batch);
            } else if ((m = createIndex.match(batch)).hasMatch()) {
                // The index is looked up by name alone in sysindexes, across all tables.
                appendBatch(out, QStringLiteral("IF NOT EXISTS (SELECT * FROM sysindexes WHERE name = '%1')\n%2")
                                     .arg(bare(m.captured(1)), batch));
            } else {
                appendBatch(out, batch);
            }
        }
    }
    // Every index is built again in this version's order of texts.
    appendBatch(out, QStringLiteral("DBCC DBREINDEX"));
    return out;
}

} // namespace qwn
