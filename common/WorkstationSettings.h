#pragma once

#include <QString>

namespace qwn {

class IniFile;

// What the main window reads from Ziva.Ini when it is made: the workstation's devices, colours,
// receipt layout and where the application server is. Missing values and values that are not
// numbers take the defaults below; nothing is reported.
struct WorkstationSettings
{
    QString gServerAddress;     // System/ServerIPAdress, as stored
    QString gWarnDays;          // System/WarnDate
    QString FBackupPath;        // System/BackupPath: folder of the exit backup
    QString FAutoBackup;
    QString FComPortText;       // System/ComPort as stored
    QString FBaudRateText;      // System/BaudRate as stored
    QString FCashBox;
    QString FCashBoxHand;
    QString FCutter;
    int FBackgroundColor = 138548086; // a colour value, blue in the high byte of the low three
    int gComPort = 1;
    int gBaudRate = 2400;
    int gReadOnlyColor = 0xE4EFE2;
    int gGridFooterColor = 0xE7E2E6;
    int gGridAltRowColor = 0xE4EFE2;
    QString FReceiptFooter1;
    QString FReceiptFooter2;
    QString FReceiptFooter3;
    bool gPrintMemberInfo = false;
    QString gReceiptDevice = QStringLiteral("LPT1");
    int gReceiptFeedLines = 4;
    bool gRowOut = false;
    int gSelectType = 1;
    int gNoteOutMaxRow = 7;
    QString gLikePrefix;        // SYSTEM/LikeSearchString
    bool toolBarShown = true;   // system/ToolsBar other than "0"

    // LoadIniSettings with the main window's own reads (LikeSearchString, ToolsBar).
    static WorkstationSettings load(const IniFile &ini);
};

// Where the one connection goes: the in-process server (local computer) or a server program.
struct ConnectionTarget
{
    bool local = true;
    QString host;        // a dotted address or a host name
    bool hostIsAddress = false;
    quint16 port = 211;

    // LOGON/SelectLogon 0 (also missing or not a number) is the local computer; otherwise
    // System/ServerIPAdress at System/ServerPort (211 when missing or not a port number).
    static ConnectionTarget fromSettings(const IniFile &ini);
};

// Reads an integer the way the settings are read: surrounding blanks allowed, decimal or "$"/"0x"
// hexadecimal; false when the text is no number.
bool settingToInt(const QString &text, int *value);

} // namespace qwn
