/*
 * Resolves each script kind to a scrambled file and a plain copy beside the program, and produces
 * its confirmation question and its not-found text. makePlainCopy unscrambles the file into the
 * copy and reads the copy back as text; removePlainCopy deletes that copy.
 */
#include "masterdata/ScriptLoader.h"

#include "os/AppPath.h"
#include "sqldata/ScriptFile.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace qwn {

namespace {

struct ScriptNames
{
    const char *file;
    const char *copy;
    const char *notFound;
};

// Restore, and any value the switch does not name, fall through to the backupsql names.
ScriptNames namesOf(ScriptLoader::Script script)
{
    switch (script) {
    case ScriptLoader::Script::Upgrade:
        return {"UpdateDrugDB.Dat", "UpdateDrugDB_tmp.Dat", "找不到将要升级的<UpdateDrugDB.Dat>文件"};
    case ScriptLoader::Script::Pinyin:
        return {"hzpym.Dat", "hzpym_tmp.Dat", "找不到将要升级的<hzpym.Dat>文件"};
    case ScriptLoader::Script::Restore:
        break;
    }
    return {"backupsql.Dat", "backupsql_tmp.Dat", "找不到将要更新的<backupsql.Dat>文件"};
}

} // namespace

QString ScriptLoader::fileName() const
{
    return appPath() + QString::fromLatin1(namesOf(m_script).file);
}

QString ScriptLoader::plainCopyName() const
{
    return appPath() + QString::fromLatin1(namesOf(m_script).copy);
}

bool ScriptLoader::exists() const
{
    return QFileInfo::exists(fileName());
}

QDateTime ScriptLoader::modified() const
{
    return QFileInfo(fileName()).lastModified();
}

QString ScriptLoader::question() const
{
    if (m_script == Script::Pinyin)
        return QStringLiteral("你的确要重新加载汉字拼音码？");
    // For Upgrade and Restore the date shown is the script file's last modification time.
    return QStringLiteral("更新日期为：") + modified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
           + QStringLiteral(" 的数据库结构，你真的要更新吗？");
}

QString ScriptLoader::notFoundMessage() const
{
    return QString::fromUtf8(namesOf(m_script).notFound);
}

bool ScriptLoader::makePlainCopy(QString *text) const
{
    // Removed first, so a copy left by an interrupted run is never read in place of a fresh one.
    removePlainCopy();
    if (!exists())
        return false;
    XorCopyFile(fileName(), plainCopyName(), kScriptXorKey, 1);
    QFile copy(plainCopyName());
    // Checked again because the unscrambling may not have produced a copy; that case returns false
    // rather than throwing.
    if (!copy.exists())
        return false;
    // past the door: a copy it has just unscrambled beside the script
    if (!copy.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(plainCopyName()).toStdString());
    *text = QString::fromUtf8(copy.readAll());
    return true;
}

void ScriptLoader::removePlainCopy() const
{
    QFile::remove(plainCopyName());
}

} // namespace qwn
