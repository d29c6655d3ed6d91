// The QWN6100 client: one running copy, the connection choice, the main window and the login.
#include "app/AppInfo.h"
#include "app/ApplicationLook.h"
#include "os/AppPath.h"
#include "common/IniFile.h"
#include "platform/services/MessageService.h"
#include "common/widgets/MessageDialogs.h"
#include "common/widgets/ReportFunctions.h"
#include "os/SingleInstance.h"
#include "app/TfServerSelect.h"
#include "app/SettingsFileCheck.h"
#include "app/TfrmMain.h"
#include "masterdata/TfrmfindDrug.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    using namespace qwn;
    QApplication app(argc, argv);
    QApplication::setApplicationName(mainCaption());
    installMessageDialogs();
    installIniSettings();
    installApplicationLook(app);
    registerReportFunctions();

    SingleInstance instance(mainCaption(), appPath());
    if (!instance.tryLock()) {
        MessageService::box(mainCaption() + QStringLiteral("已经在运行中...！"), QStringLiteral("警告！"), MessageButtons::Ok,
                            MessageIcon::Warning);
        return 0;
    }
    if (!settingsFileFound())
        return 1;
    if (readIniItem(QStringLiteral("LOGON"), QStringLiteral("ShowLogon")).trimmed() == QStringLiteral("1")) {
        TfServerSelect choice;
        choice.exec();
        if (!choice.proceed())
            return 0;
    }

    TfrmMain window;
    if (!window.formCreate())
        return 1;
    // The stock finder lives for the whole run; the bills that use it find it through shared().
    TfrmfindDrug::createShared(window.connection(), window.settings(), &window);
    window.showMaximized();
    return app.exec();
}
