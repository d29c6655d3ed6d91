#pragma once

#include <QList>
#include <QString>

#include <array>

namespace qwn {

struct LoginState;
struct WorkstationSettings;

// One Ziva.Ini value as a writer of the parameters window stores it.
struct IniValue
{
    QString section;
    QString key;
    QString value;
    bool operator==(const IniValue &other) const = default;
};

// The tab "系统设置" as its controls show it.
struct SystemOptions
{
    QString warnDate;         // as stored, untrimmed
    QString gspFilePath;
    QString backupPath;
    bool autoBackup = false;
    bool scanAddIt = false;
    bool itemSearch = false;
    bool showLogon = false;
    bool likeSearch = false;
    bool cashBox = false;
    bool voicePlay = false;
    bool cashBoxHand = false;
    int comPortIndex = 0;     // COM1 to COM4 as 0 to 3; -1 when none is chosen
    QString baudRate;
    QString ybRunExeFile;
    QString ybRunExeFileWinName;
    bool retailInstockTotalVisible = true;
    bool retailOutPriceVisible = true;
    bool saleDelSaleRec = false;
};

// One of the two point-of-sale grids of "界面设置" ("显示窗", "选择窗"): the chosen colour (0 to 4
// the presets, 5 "自") and the six swatches, the last the user's own.
struct GridChoice
{
    int choice = 0;
    std::array<int, 6> colours{};
};

// The tab "界面设置" as its controls show it; colours are Windows colour numbers.
struct ColourOptions
{
    GridChoice display; // setGC, setGC01 to setGC06
    GridChoice picker;  // setGC2, setGC201 to setGC206
    int footer = 15196902;
    int alternateRow = 15003618;
    int readOnly = 14803916;
    int selectType = 1; // 方式一 1, 方式二 2
};

// The tab "打印设置" as its controls show it.
struct PrintOptions
{
    bool mustOut = false;
    bool rowOut = false;
    int posRowHeight = 0;
    int setPosRowHeight = 0;
    int priceDecimals = 2;          // djjedot
    std::array<QString, 3> footers; // EndPosOut1 to EndPosOut3
    bool passelNoManu = false;
    bool memberPoints = false;      // HuiYuanInfoOut
    QString device;                 // OUT_PRNT
    int deviceIndex = 0;            // OUT_PRNT_Index, 9 "其它"
    QString feedLines = QStringLiteral("3"); // End_Pos_RunRow
};

// The workstation keys of Ziva.Ini that the parameters window shows and stores, without widgets:
// what creation shows for each key (with the fallbacks for missing keys and for values that are
// no number), the keys each of its writers stores and in which order, and what each writer
// refreshes in the running program.
class ParameterSettings
{
public:
    static SystemOptions readSystem();
    // The presets of the swatches are shown whatever the file holds; only the user's own colours,
    // the choices and the three grid colours are read.
    static ColourOptions readColours(int selectType);
    static PrintOptions readPrint();

    static const std::array<int, 5> kPresetColours; // the presets of "颜色一" to "颜色五"
    static const QStringList kDevicePorts;           // the port choice, "其它" last
    static const QString kFirstFooterDefault;

    // The keys of "确 定" and "应 用" of "系统设置", of "确 定" of "界面设置", of "应 用" and of
    // "确 定" of "打印设置", each in the order of the settings table.
    static QList<IniValue> systemValues(const SystemOptions &options);
    static QList<IniValue> colourValues(const ColourOptions &options);
    static IniValue selectTypeValue(int selectType);
    static QList<IniValue> printApplyValues(const PrintOptions &options);
    static QList<IniValue> printOkValues(const PrintOptions &options);
    static IniValue noteOutMaxRowValue(int rows);

    // Stores the values in order; false, after the notice of writeIniItem, at the first that fails.
    static bool write(const QList<IniValue> &values);

    // "应 用" of "系统设置": the stored workstation keys back into the running program.
    static void applySystem(WorkstationSettings &settings, LoginState &login, bool splitSalesNotRecorded);
    // "确 定" of "界面设置": the shown grid colours; "应 用": the stored ones and the selection mode.
    static void applyShownColours(WorkstationSettings &settings, const ColourOptions &options);
    static void applyStoredColours(WorkstationSettings &settings, int selectType);
    // "应 用" of "打印设置", after its writes. A stored feed-line count that is no number stops the
    // refresh before anything changes: false, with the message in *error.
    static bool applyPrint(WorkstationSettings &settings, const PrintOptions &options, int noteOutMaxRow, QString *error);
};

} // namespace qwn
