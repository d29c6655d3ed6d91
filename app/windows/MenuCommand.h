#pragma once

#include "app/windows/ControlSetting.h"
#include "app/windows/ModeTest.h"

#include <QList>
#include <QString>

namespace qwn {

// What one menu command opens and how.
struct MenuCommand
{
    enum class Pattern {
        Plain, // bring the open window to the front, or create it
        Mode,  // as Plain while the open window shows the mode, else free it and create it anew
        Modal, // a new dialog at every use, owned by the opener, shown modally
    };
    enum class ModeField { None, ChangePrice, Payable, StockTake };

    QString key;      // the menu item's caption
    int flag = 0;     // the menu-right flag (1 to 74) that enables the item; 0: always enabled
    int alsoFlag = 0; // the flag of another item that must be enabled too; 0: none
    QString className;
    Pattern pattern = Pattern::Plain;
    ModeTest keepWhen;
    ModeField modeField = ModeField::None;
    int modeValue = 0;
    QList<ControlSetting> settings;
    // The module rights test: refused when the user's rights text of the module holds the name.
    QString rightsModule;
    QString withheldName;
    QString closeFirst;               // component name of a window asked to close before opening
    bool administratorCheck = false;  // an administrator's credentials are asked first
    bool reloginAfterHandover = false; // the re-login runs when the dialog set FReloginAfterHandover
    bool reloadWhenOpen = false;       // an open window reloads (LoadNotices) before it comes to the front
};

} // namespace qwn
