/*
 * Reads each workstation code from the System section of the ini file. A built-in default is used
 * when the entry is missing or blank.
 */
#include "common/WorkstationCodes.h"
#include "common/IniFile.h"

namespace qwn {

namespace {

QString setting(const QString &key, const QString &builtIn)
{
    const QString value = readIniItem(QStringLiteral("System"), key).trimmed();
    // Values are trimmed, so an entry of only blanks also gives the default, and callers compare
    // against the trimmed value.
    return value.isEmpty() ? builtIn : value;
}

} // namespace

QString newUserPassword()
{
    return setting(QStringLiteral("NewUserPassword"), QStringLiteral("741"));
}

QString accountSetDeletionCode()
{
    return setting(QStringLiteral("AccountSetDeletionCode"), QStringLiteral("QWNZTS6100"));
}

QString developerPassword()
{
    return setting(QStringLiteral("DeveloperPassword"), QStringLiteral("qwnz60731"));
}

QString repairPassword()
{
    return setting(QStringLiteral("RepairPassword"), QStringLiteral("QWNPRICEFX"));
}

QString pinyinBatchCode()
{
    return setting(QStringLiteral("PinyinBatchCode"), QStringLiteral("plivex"));
}

QString reconciliationPassword()
{
    return setting(QStringLiteral("ReconciliationPassword"), QStringLiteral("HWQLN7265"));
}

} // namespace qwn
