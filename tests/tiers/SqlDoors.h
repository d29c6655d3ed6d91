#pragma once

#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace qwn::test {

// Where SQL that no factory quoted may enter a statement. Sql::typedByUser takes a script's batch
// or the SQL window's text as it stands; Sql::typedCondition takes a condition a user typed or
// stored, checked to be one expression. Each place that calls either is a door to keep in view.
class SqlDoors
{
public:
    // The program's files (not tests, benchmarks or the data layer itself) that call the factory
    // Sql::<door>, relative to the root and sorted.
    static QStringList callers(const QString &projectRoot, const QString &door);
};

// Each source below `folder` (relative to the root, the whole tree when empty; *.h and *.cpp) whose path, relative to the
// root, `taken` takes, given to `visit` with that path and its whole text, in no set order. Only a taken file is read.
void forEachSource(const QString &projectRoot, const QString &folder, const std::function<bool(const QString &path)> &taken,
                   const std::function<void(const QString &path, const QString &text)> &visit);

// The sources below `folder` (as above), relative to the root and sorted, whose path `taken` takes and whose code, line
// comments left out, `found` holds of.
QStringList sourcesWhere(const QString &projectRoot, const QString &folder, const std::function<bool(const QString &path)> &taken,
                         const std::function<bool(const QString &code)> &found);

// The sources below `folder` (as above; none of the build folders) whose code, line comments left out, matches
// `pattern`: relative to the root and sorted.
QStringList sourcesMatching(const QString &projectRoot, const QString &folder, const QRegularExpression &pattern);

} // namespace qwn::test
