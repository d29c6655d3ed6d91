#include "tests/tiers/SqlDoors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace qwn::test {

QStringList SqlDoors::callers(const QString &projectRoot, const QString &door)
{
    static const QRegularExpression lineComment(QStringLiteral(R"re(//[^\n]*)re"));
    const QRegularExpression call(QStringLiteral(R"re(\bSql::%1\s*\()re").arg(QRegularExpression::escape(door)));
    QStringList found;
    const QDir root(projectRoot);
    QDirIterator it(projectRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = root.relativeFilePath(it.next());
        if (path.startsWith(QStringLiteral("tests/")) || path.startsWith(QStringLiteral("bench/"))
            || path.startsWith(QStringLiteral("data/")) || path.startsWith(QStringLiteral("build")))
            continue;
        QFile file(it.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString code = QString::fromUtf8(file.readAll());
        code.replace(lineComment, QString());
        if (call.match(code).hasMatch())
            found.append(path);
    }
    found.sort();
    return found;
}

} // namespace qwn::test
