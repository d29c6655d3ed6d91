/*
 * Reads workstation settings and the connection target from an IniFile, parsing integers with
 * settingToInt. Each integer field keeps its default when its text is no number, because
 * settingToInt writes only on success. Port and baud rate, and the two grid colours, are each
 * taken only as a pair. Several texts fall back to fixed defaults when blank.
 */
#include "common/WorkstationSettings.h"

#include "common/IniFile.h"

namespace qwn {

bool settingToInt(const QString &text, int *value)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    // '$1F' and '0x1f' both read as 31; '1F' without a prefix is read as decimal and fails.
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    // On failure *value is left untouched, which is how callers keep their defaults.
    if (ok)
        *value = v;
    return ok;
}

WorkstationSettings WorkstationSettings::load(const IniFile &ini)
{
    WorkstationSettings s;
    auto read = [&ini](const char *section, const char *key) {
        return ini.read(QString::fromLatin1(section), QString::fromLatin1(key));
    };
    s.gServerAddress = read("System", "ServerIPAdress");
    s.gWarnDays = read("System", "WarnDate");
    s.FBackupPath = read("System", "BackupPath");
    s.FAutoBackup = read("System", "AutoBackup");
    s.FComPortText = read("System", "ComPort");
    s.FBaudRateText = read("System", "BaudRate");
    s.FCashBox = read("System", "CashBox");
    s.FCashBoxHand = read("System", "CashBoxHand");
    s.FCutter = read("System", "Cutter");
    settingToInt(read("System", "BackGroundColor"), &s.FBackgroundColor);

    // The port and its speed are one setting: when either is no number both take the defaults.
    int port = 0, baud = 0;
    // With ComPort 3 and BaudRate blank, both stay at 1 and 2400, not port 3.
    if (settingToInt(s.FComPortText, &port) && settingToInt(s.FBaudRateText, &baud)) {
        s.gComPort = port;
        s.gBaudRate = baud;
    }
    settingToInt(read("system", "ReadOnlyColor"), &s.gReadOnlyColor);
    int footer = 0, altRow = 0;
    if (settingToInt(read("system", "tab_FooterColor"), &footer) && settingToInt(read("system", "tab_RowDoubleColor"), &altRow)) {
        s.gGridFooterColor = footer;
        s.gGridAltRowColor = altRow;
    }
    s.FReceiptFooter1 = read("System", "EndPosOut1").trimmed();
    if (s.FReceiptFooter1.isEmpty())
        s.FReceiptFooter1 = QStringLiteral("***********祝您健康!***********");
    s.FReceiptFooter2 = read("System", "EndPosOut2").trimmed();
    s.FReceiptFooter3 = read("System", "EndPosOut3").trimmed();
    s.gPrintMemberInfo = read("System", "HuiYuanInfoOut").trimmed() == QStringLiteral("是");
    s.gReceiptDevice = read("System", "OUT_PRNT").trimmed();
    if (s.gReceiptDevice.isEmpty())
        s.gReceiptDevice = QStringLiteral("LPT1");
    settingToInt(read("System", "End_Pos_RunRow"), &s.gReceiptFeedLines);
    s.gRowOut = read("System", "RowOut").trimmed() == QStringLiteral("是");
    // Only '2' selects type 2; any other text, blank included, gives 1.
    s.gSelectType = read("System", "i_sele_type").trimmed() == QStringLiteral("2") ? 2 : 1;
    settingToInt(read("system", "NoteOutMaxRow"), &s.gNoteOutMaxRow);
    s.gLikePrefix = read("SYSTEM", "LikeSearchString");
    // Only an exact '0' hides the toolbar; a missing entry shows it.
    s.toolBarShown = read("system", "ToolsBar").trimmed() != QStringLiteral("0");
    return s;
}

ConnectionTarget ConnectionTarget::fromSettings(const IniFile &ini)
{
    ConnectionTarget t;
    int select = 0;
    // A missing or non-numeric SelectLogon, or 0, returns the default target: local, with port
    // 211.
    if (!settingToInt(ini.read(QStringLiteral("LOGON"), QStringLiteral("SelectLogon")), &select) || select == 0)
        return t;
    t.local = false;
    t.host = ini.read(QStringLiteral("System"), QStringLiteral("ServerIPAdress")).trimmed();
    // Any host containing a dot is taken as an address, so a dotted host name also counts as one.
    t.hostIsAddress = t.host.contains(QLatin1Char('.'));
    int port = 0;
    // Port 0, or anything outside 1 to 65535, keeps 211.
    if (settingToInt(ini.read(QStringLiteral("System"), QStringLiteral("ServerPort")), &port) && port > 0 && port < 65536)
        t.port = quint16(port);
    return t;
}

} // namespace qwn
