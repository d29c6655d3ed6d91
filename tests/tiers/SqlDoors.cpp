#include "tests/tiers/SqlDoors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace qwn::test {

QStringList sourcesMatching(const QString &projectRoot, const QString &folder, const QRegularExpression &pattern)
{
    static const QRegularExpression lineComment(QStringLiteral(R"re(//[^\n]*)re"));
    QStringList found;
    const QDir root(projectRoot);
    QDirIterator it(folder.isEmpty() ? projectRoot : root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = root.relativeFilePath(it.next());
        if (path.startsWith(QStringLiteral("build")))
            continue;
        QFile file(it.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString code = QString::fromUtf8(file.readAll());
        code.replace(lineComment, QString());
        if (pattern.match(code).hasMatch())
            found.append(path);
    }
    found.sort();
    return found;
}

QStringList SqlDoors::callers(const QString &projectRoot, const QString &door)
{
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
