/*
 * Finds which of the project's .h and .cpp files call a given Sql:: factory. forEachSource walks
 * the tree and reads each file whose root-relative path a filter accepts; sourcesWhere strips line
 * comments from each text and collects, sorted, the paths a test holds of; sourcesMatching makes
 * that test a regex and skips paths beginning with "build"; callers builds the regex for one door
 * and drops tests, benchmarks and the data layer.
 */
#include "tests/tiers/SqlDoors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace qwn::test {

void forEachSource(const QString &projectRoot, const QString &folder, const std::function<bool(const QString &path)> &taken,
                   const std::function<void(const QString &path, const QString &text)> &visit)
{
    const QDir root(projectRoot);
    QDirIterator it(folder.isEmpty() ? projectRoot : root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Root-relative, so filters and callers compare prefixes such as "tests/" alike for any
        // root.
        const QString path = root.relativeFilePath(it.next());
        if (!taken(path))
            continue;
        QFile file(it.filePath());
        // A file that cannot be opened is skipped without a report.
        if (file.open(QIODevice::ReadOnly))
            visit(path, QString::fromUtf8(file.readAll()));
    }
}

QStringList sourcesWhere(const QString &projectRoot, const QString &folder, const std::function<bool(const QString &path)> &taken,
                         const std::function<bool(const QString &code)> &found)
{
    static const QRegularExpression lineComment(QStringLiteral(R"re(//[^\n]*)re"));
    QStringList sources;
    forEachSource(projectRoot, folder, taken, [&](const QString &path, QString code) {
        // Only line comments go; block comments and string literals stay searchable.
        code.replace(lineComment, QString());
        if (found(code))
            sources.append(path);
    });
    // Sorted because the iterator gives no fixed order.
    sources.sort();
    return sources;
}

QStringList sourcesMatching(const QString &projectRoot, const QString &folder, const QRegularExpression &pattern)
{
    return sourcesWhere(
        projectRoot, folder, [](const QString &path) { return !path.startsWith(QStringLiteral("build")); },
        [&pattern](const QString &code) { return pattern.match(code).hasMatch(); });
}

QStringList SqlDoors::callers(const QString &projectRoot, const QString &door)
{
    // For "typedByUser" this matches "Sql::typedByUser (" but not "Sql::typedByUserX(".
    const QRegularExpression call(QStringLiteral(R"re(\bSql::%1\s*\()re").arg(QRegularExpression::escape(door)));
    QStringList found;
    for (const QString &path : sourcesMatching(projectRoot, QString(), call)) {
        if (!path.startsWith(QStringLiteral("tests/")) && !path.startsWith(QStringLiteral("bench/"))
            && !path.startsWith(QStringLiteral("data/")))
            found.append(path);
    }
    return found;
}

} // namespace qwn::test
