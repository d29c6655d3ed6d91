// The Qt headers nearly every test includes, compiled once. The test library's own headers stay
// out: they read macros that differ from one test folder to the next.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <functional>
#include <memory>

#include "tests/support/RawSql.h"
