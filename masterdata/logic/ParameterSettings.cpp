/*
 * Reads the System section of the workstation's ini file (and ShowLogon from LOGON) into the
 * option structs the settings dialog edits, turns those structs back into lists of ini values, and
 * copies stored values into WorkstationSettings and LoginState for the running program. Reading
 * never fails: missing or non-numeric entries fall back to fixed defaults or to the first
 * position. Saving takes two steps: a *Values method builds the list and write stores it item by
 * item. applySystem, applyStoredColours and parts of applyPrint read the ini again, so they see
 * only what write has already stored.
 */
#include "masterdata/ParameterSettings.h"

#include "common/IniFile.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"

namespace qwn {

namespace {

const QString kSystem = QStringLiteral("System");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
constexpr int kWhite = 0xFFFFFF;

QString read(const char *key)
{
    return readIniItem(kSystem, QString::fromLatin1(key));
}

// A number key with its fallback: missing and non-numbers alike take it.
int readNumber(const char *key, int fallback)
{
    int value = fallback;
    // For example, a key holding "abc" with fallback 2 gives 2, and "7" gives 7.
    return settingToInt(read(key), &value) ? value : fallback;
}

// A position in a choice of count entries; anything else is the first.
int readPosition(const char *key, int count)
{
    const int position = readNumber(key, 0);
    // Example: with count 3, a stored 2 gives 2, while 3, -1 or a non-number give 0.
    return position >= 0 && position < count ? position : 0;
}

IniValue value(const char *key, const QString &text)
{
    return {kSystem, QString::fromLatin1(key), text};
}

IniValue flag(const char *key, bool ticked, const QString &yes = kYes, const QString &no = kNo)
{
    return value(key, ticked ? yes : no);
}

GridChoice readGrid(const char *choiceKey, int ownColour)
{
    GridChoice grid;
    // The choice covers six entries: the five preset colours at positions 0–4 and the grid's own
    // colour at position 5.
    grid.choice = readPosition(choiceKey, 6);
    for (size_t i = 0; i < ParameterSettings::kPresetColours.size(); ++i)
        grid.colours[i] = ParameterSettings::kPresetColours[i];
    grid.colours[5] = ownColour;
    return grid;
}

void appendGrid(QList<IniValue> &values, const char *choiceKey, const char *colourPrefix, const GridChoice &grid)
{
    values << value(choiceKey, QString::number(grid.choice));
    // Keys are the prefix, a zero and a 1-based position, so setGC gets setGC01 to setGC06;
    // setGC06 and setGC206 are the own colours readColours reads back.
    for (size_t i = 0; i < grid.colours.size(); ++i)
        values << IniValue{kSystem, QString::fromLatin1(colourPrefix) + QStringLiteral("0%1").arg(i + 1),
                           QString::number(grid.colours[i])};
}

} // namespace

// The fourth is the Windows tooltip background (clInfoBk).
const std::array<int, 5> ParameterSettings::kPresetColours = {15003618, 16771327, 14811135, 12639424, 14803916};
const QStringList ParameterSettings::kDevicePorts = {
    QStringLiteral("LPT1"), QStringLiteral("LPT2"),   QStringLiteral("LPT3"),   QStringLiteral("COM1"), QStringLiteral("COM2"),
    QStringLiteral("COM3"), QStringLiteral("COM4"),   QStringLiteral("USB001"), QStringLiteral("USB002"), QStringLiteral("其它")};
const QString ParameterSettings::kFirstFooterDefault = QStringLiteral("***********祝您健康!***********");

SystemOptions ParameterSettings::readSystem()
{
    SystemOptions o;
    o.warnDate = read("WarnDate");
    o.gspFilePath = read("GspFilePath");
    o.backupPath = read("BackupPath");
    o.autoBackup = read("AutoBackup") == kYes;
    o.scanAddIt = read("ScanAddIt") == kYes;
    o.itemSearch = read("ItemSearch") == kYes;
    // ShowLogon lives in the LOGON section, not in System.
    o.showLogon = readIniItem(QStringLiteral("LOGON"), QStringLiteral("ShowLogon")) == QStringLiteral("1");
    // Only a stored "%" counts as on; systemValues writes an empty text for off.
    o.likeSearch = read("LikeSearchString") == QStringLiteral("%");
    o.cashBox = read("CashBox") == QStringLiteral("1");
    o.voicePlay = read("VoicePlay") == QStringLiteral("True");
    o.cashBoxHand = read("CashBoxHand") == QStringLiteral("1");
    // The port and its speed are read together: a port that is no number gives COM1 at 2400.
    int port = 0;
    if (settingToInt(read("ComPort"), &port)) {
        // A numeric port of 1 to 4 maps to index 0 to 3; any other number gives -1 and still keeps
        // the stored baud rate, e.g. 5 gives -1, which systemValues writes back as 0.
        o.comPortIndex = port >= 1 && port <= 4 ? port - 1 : -1;
        o.baudRate = read("BaudRate");
    } else {
        o.comPortIndex = 0;
        o.baudRate = QStringLiteral("2400");
    }
    o.ybRunExeFile = read("ybRunExeFile");
    o.ybRunExeFileWinName = read("ybRunExeFileWinName");
    // These two default to on: only an exact "0" turns them off, so a missing key shows them.
    o.retailInstockTotalVisible = read("RetailInstockTotalVisible") != QStringLiteral("0");
    o.retailOutPriceVisible = read("RetailOutPricelVisible") != QStringLiteral("0");
    o.saleDelSaleRec = read("SaleDelSaleRec") == QStringLiteral("1");
    return o;
}

ColourOptions ParameterSettings::readColours(int selectType)
{
    // One bad colour of the two grids' own makes both white.
    int display = 0, picker = 0;
    // Example: setGC06 holding 255 with setGC206 holding "x" sets both own colours to white, not
    // just the picker's.
    if (!settingToInt(read("setGC06"), &display) || !settingToInt(read("setGC206"), &picker))
        display = picker = kWhite;
    ColourOptions o;
    o.display = readGrid("setGC", display);
    o.picker = readGrid("setGC2", picker);
    o.footer = readNumber("tab_FooterColor", 15196902);
    o.alternateRow = readNumber("tab_RowDoubleColor", 15003618);
    o.readOnly = readNumber("ReadOnlyColor", 14803916);
    // Any select type but 1 becomes 2.
    o.selectType = selectType == 1 ? 1 : 2;
    return o;
}

PrintOptions ParameterSettings::readPrint()
{
    PrintOptions o;
    o.mustOut = read("mustOut") == kYes;
    o.rowOut = read("RowOut") == kYes;
    o.posRowHeight = readPosition("posRowHeight", 3);
    // The manual row height is kept within 0–255 and the price decimals within 2–4, so a stored 6
    // becomes 4 and a stored 1 becomes 2.
    o.setPosRowHeight = qBound(0, readNumber("setposRowHeight", 0), 255);
    o.priceDecimals = qBound(2, readNumber("djjedot", 2), 4);
    for (size_t i = 0; i < o.footers.size(); ++i)
        o.footers[i] = readIniItem(kSystem, QStringLiteral("EndPosOut%1").arg(i + 1));
    // A first footer that is empty or only blanks gets the default text; the second and third stay
    // as stored.
    if (o.footers[0].trimmed().isEmpty())
        o.footers[0] = kFirstFooterDefault;
    o.passelNoManu = read("PasselNoManu") == kYes;
    o.memberPoints = read("HuiYuanInfoOut") == kYes;
    // The device follows its port choice: a choice that is no number gives LPT1.
    int index = 0;
    // The index must be a number inside kDevicePorts (0 to 9); the device text is then read
    // separately and not compared with that entry.
    if (settingToInt(read("OUT_PRNT_Index"), &index) && index >= 0 && index < kDevicePorts.size()) {
        o.deviceIndex = index;
        o.device = read("OUT_PRNT");
    } else {
        o.deviceIndex = 0;
        o.device = kDevicePorts.constFirst();
    }
    int feed = 0;
    // feedLines is set only when the stored text reads as a number, and then it keeps the trimmed
    // text rather than the parsed value; otherwise it stays as PrintOptions was constructed.
    if (settingToInt(read("End_Pos_RunRow"), &feed))
        o.feedLines = read("End_Pos_RunRow").trimmed();
    return o;
}

QList<IniValue> ParameterSettings::systemValues(const SystemOptions &o)
{
    // The flags with their own on/off texts write exactly the texts readSystem tests for, so a
    // saved value reads back the same.
    return {value("WarnDate", o.warnDate),
            value("GspFilePath", o.gspFilePath),
            value("BackupPath", o.backupPath),
            flag("AutoBackup", o.autoBackup),
            flag("ScanAddIt", o.scanAddIt),
            flag("ItemSearch", o.itemSearch),
            {QStringLiteral("LOGON"), QStringLiteral("ShowLogon"), o.showLogon ? QStringLiteral("1") : QStringLiteral("0")},
            flag("LikeSearchString", o.likeSearch, QStringLiteral("%"), QString()),
            flag("CashBox", o.cashBox, QStringLiteral("1"), QStringLiteral("0")),
            flag("VoicePlay", o.voicePlay, QStringLiteral("True"), QStringLiteral("False")),
            flag("CashBoxHand", o.cashBoxHand, QStringLiteral("1"), QStringLiteral("0")),
            value("ComPort", QString::number(o.comPortIndex + 1)),
            value("BaudRate", o.baudRate),
            value("ybRunExeFile", o.ybRunExeFile),
            value("ybRunExeFileWinName", o.ybRunExeFileWinName),
            flag("RetailInstockTotalVisible", o.retailInstockTotalVisible, QStringLiteral("1"), QStringLiteral("0")),
            flag("RetailOutPricelVisible", o.retailOutPriceVisible, QStringLiteral("1"), QStringLiteral("0")),
            flag("SaleDelSaleRec", o.saleDelSaleRec, QStringLiteral("1"), QStringLiteral("0"))};
}

QList<IniValue> ParameterSettings::colourValues(const ColourOptions &o)
{
    QList<IniValue> values;
    // Each grid writes its choice under its own key and its six colours under the same prefix.
    appendGrid(values, "setGC", "setGC", o.display);
    appendGrid(values, "setGC2", "setGC2", o.picker);
    // selectTypeValue is reused so this list and a save of the select type alone use the same key.
    values << value("tab_FooterColor", QString::number(o.footer)) << value("tab_RowDoubleColor", QString::number(o.alternateRow))
           << value("ReadOnlyColor", QString::number(o.readOnly)) << selectTypeValue(o.selectType);
    return values;
}

IniValue ParameterSettings::selectTypeValue(int selectType)
{
    return value("i_sele_type", QString::number(selectType));
}

QList<IniValue> ParameterSettings::printApplyValues(const PrintOptions &o)
{
    // The Apply list leaves out mustOut, RowOut, both row heights and PasselNoManu, which only
    // printOkValues writes.
    return {value("djjedot", QString::number(o.priceDecimals)),
            value("EndPosOut1", o.footers[0].trimmed()),
            value("EndPosOut2", o.footers[1].trimmed()),
            value("EndPosOut3", o.footers[2].trimmed()),
            flag("HuiYuanInfoOut", o.memberPoints),
            value("OUT_PRNT", o.device.trimmed()),
            value("OUT_PRNT_Index", QString::number(o.deviceIndex)),
            value("End_Pos_RunRow", o.feedLines.trimmed())};
}

QList<IniValue> ParameterSettings::printOkValues(const PrintOptions &o)
{
    return {flag("mustOut", o.mustOut),
            flag("RowOut", o.rowOut),
            value("posRowHeight", QString::number(o.posRowHeight)),
            value("setposRowHeight", QString::number(o.setPosRowHeight)),
            value("djjedot", QString::number(o.priceDecimals)),
            value("EndPosOut1", o.footers[0].trimmed()),
            value("EndPosOut2", o.footers[1].trimmed()),
            value("EndPosOut3", o.footers[2].trimmed()),
            flag("PasselNoManu", o.passelNoManu),
            flag("HuiYuanInfoOut", o.memberPoints),
            value("OUT_PRNT", o.device.trimmed()),
            value("OUT_PRNT_Index", QString::number(o.deviceIndex)),
            value("End_Pos_RunRow", o.feedLines.trimmed())};
}

IniValue ParameterSettings::noteOutMaxRowValue(int rows)
{
    return value("NoteOutMaxRow", QString::number(rows));
}

bool ParameterSettings::write(const QList<IniValue> &values)
{
    for (const IniValue &v : values) {
        // Stops at the first item writeIniItem refuses; earlier items stay written and later ones
        // are not tried.
        if (!writeIniItem(v.section, v.key, v.value))
            return false;
    }
    return true;
}

void ParameterSettings::applySystem(WorkstationSettings &s, LoginState &login, bool splitSalesNotRecorded)
{
    // These texts are copied as stored, without defaults; only the background colour falls back to
    // a number.
    s.gServerAddress = read("ServerIPAdress");
    s.gWarnDays = read("WarnDate");
    s.FBackupPath = read("BackupPath");
    s.FAutoBackup = read("AutoBackup");
    s.FComPortText = read("ComPort");
    s.FBaudRateText = read("BaudRate");
    s.FCashBox = read("CashBox");
    s.FCashBoxHand = read("CashBoxHand");
    s.FCutter = read("Cutter");
    s.FBackgroundColor = readNumber("BackGroundColor", 138548086);
    int port = 0, baud = 0;
    // Port and baud fall back together: if either text is no number both become 1 and 2400, e.g.
    // ComPort "3" with an empty BaudRate gives 1 and 2400.
    if (settingToInt(s.FComPortText, &port) && settingToInt(s.FBaudRateText, &baud)) {
        s.gComPort = port;
        s.gBaudRate = baud;
    } else {
        s.gComPort = 1;
        s.gBaudRate = 2400;
    }
    // The flag is inverted: the caller passes whether split sales are not recorded.
    login.FRecordSplitSales = !splitSalesNotRecorded;
}

void ParameterSettings::applyShownColours(WorkstationSettings &s, const ColourOptions &o)
{
    // Takes the dialog's shown values without reading the ini, unlike applyStoredColours.
    s.gGridFooterColor = o.footer;
    s.gGridAltRowColor = o.alternateRow;
    s.gReadOnlyColor = o.readOnly;
}

void ParameterSettings::applyStoredColours(WorkstationSettings &s, int selectType)
{
    // The read-only colour falls back on its own; the footer and alternate-row colours fall back
    // together when either is no number.
    s.gReadOnlyColor = readNumber("ReadOnlyColor", 15003618);
    int footer = 0, altRow = 0;
    if (settingToInt(read("tab_FooterColor"), &footer) && settingToInt(read("tab_RowDoubleColor"), &altRow)) {
        s.gGridFooterColor = footer;
        s.gGridAltRowColor = altRow;
    } else {
        s.gGridFooterColor = 15196902;
        s.gGridAltRowColor = 15003618;
    }
    s.gSelectType = selectType;
}

bool ParameterSettings::applyPrint(WorkstationSettings &s, const PrintOptions &o, int noteOutMaxRow, QString *error)
{
    // The feed lines come from the stored entry, not from o.feedLines, so they only take effect
    // after write; a stored text that is no integer sets *error and returns before anything in s
    // changes.
    const QString stored = read("End_Pos_RunRow").trimmed();
    int feed = 0;
    if (!settingToInt(stored, &feed)) {
        *error = QStringLiteral("逐行小票尾走纸行数“%1”不是一个有效的整数，小票设置未生效！").arg(stored);
        return false;
    }
    s.gPrintMemberInfo = o.memberPoints;
    // An empty device text keeps the receipt device s already had.
    if (!o.device.trimmed().isEmpty())
        s.gReceiptDevice = o.device.trimmed();
    s.gReceiptFeedLines = feed;
    // The footers are read back from the ini, trimmed; of the print options only the member-info
    // flag and the device come from o.
    s.FReceiptFooter1 = read("EndPosOut1").trimmed();
    s.FReceiptFooter2 = read("EndPosOut2").trimmed();
    s.FReceiptFooter3 = read("EndPosOut3").trimmed();
    s.gNoteOutMaxRow = noteOutMaxRow;
    return true;
}

} // namespace qwn
