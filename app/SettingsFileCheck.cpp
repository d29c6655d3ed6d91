/*
 * Checks for the settings file named by iniFileName(). When it is missing, shows the same message
 * twice, first plain and then with the error icon, and returns false.
 */
#include "app/SettingsFileCheck.h"

#include "common/IniFile.h"
#include "platform/services/MessageService.h"

#include <QFileInfo>

namespace qwn {

bool settingsFileFound()
{
    if (QFileInfo::exists(iniFileName()))
        return true;
    const QString text = QStringLiteral("系统配置文件丢失，请重新安装！");
    const QString caption = QStringLiteral("系统配置");
    MessageService::box(text, caption, MessageButtons::Ok, MessageIcon::None);
    MessageService::box(text, caption, MessageButtons::Ok, MessageIcon::Error);
    return false;
}

} // namespace qwn
