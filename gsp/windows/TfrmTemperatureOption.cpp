/*
 * Builds the temperature and humidity log window, with a storeroom tab and an outdoor tab. Each
 * tab has a day form and a month grid. The day form is filled from the record stored for its date
 * (and, for the storeroom, its warehouse) through m_log. m_roomExists and m_outdoorExists remember
 * whether a record was found and are handed to the matching save. The month grids are data sets
 * that also feed the report for printing. The warehouse's four range boxes come from m_log.ranges.
 * Leaving a reading box checks that it holds a number and, for storeroom readings, that it lies
 * within that range. Once construction is done, the warehouse and recorder lists are fetched again
 * on every activation.
 */
#include "gsp/TfrmTemperatureOption.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "gsp/MonthChooser.h"
#include "gsp/RegisterPrint.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/services/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Shown both by readBoxes on save and by checkReading when a box is left.
const QString kNotANumber = QStringLiteral("输入的不是一个有效数字，请重新输入！");
const QString kLoading = QStringLiteral("正在加载数据......");

// A calendar popup with an ISO-style day display.
QDateEdit *dayPicker(const char *name, QWidget *parent)
{
    auto *picker = named<QDateEdit>(name, parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

// Starts at "0", the same text loadRoomDay and loadOutdoorDay restore when no record is found.
QLineEdit *numberBox(const char *name, QWidget *parent)
{
    auto *box = named<QLineEdit>(name, parent, QStringLiteral("0"));
    box->setMaximumWidth(90);
    return box;
}

// Without workstation settings the grid keeps its default footer and alternate-row colours.
void styleGrid(DataGrid *grid, const WindowContext &context)
{
    if (!context.settings)
        return;
    grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
    grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
}

// Sets a box's entries without signalling; keeps the shown text when asked and it is still there.
void refill(QComboBox *box, const QStringList &entries, bool keepChoice)
{
    // Read before clear(), because clear() empties the current text.
    const QString shown = box->currentText();
    // Without the blocker, clear and addItems would fire currentTextChanged. Once connected, that
    // runs changeCabinet for m_cabinet and loadRoomMonth for m_listCabinet, querying the database
    // for a choice that is about to be replaced.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(entries);
    // For example, if the shown warehouse is missing from the new entries, an editable box keeps
    // the typed text and a non-editable one falls back to the first entry. With keepChoice false
    // the first entry is always chosen.
    const int kept = keepChoice ? box->findText(shown) : -1;
    if (kept >= 0)
        box->setCurrentIndex(kept);
    else if (keepChoice && box->isEditable())
        box->setEditText(shown);
    else
        box->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

} // namespace

// m_log, the two month data sets and their report sources are all built from the same connection.
// Each source wraps its data set, so the data sets must be declared before the sources.
TfrmTemperatureOption::TfrmTemperatureOption(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_log(*context.connection),
      m_roomMonth(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_outdoorMonth(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_roomSource(*m_roomMonth),
      m_outdoorSource(*m_outdoorMonth)
{
    setObjectName(QStringLiteral("frmTemperatureOption"));
    setWindowTitle(QStringLiteral("温湿度管理"));
    m_roomMonth->setObjectName(QStringLiteral("InDoorsQry"));
    m_outdoorMonth->setObjectName(QStringLiteral("OutDoorsQry"));

    auto *pages = named<QTabWidget>("PageControl1", this);
    buildRoomPage(addPage(pages, "TabSheet1", QStringLiteral("库房温湿度管理")));
    buildOutdoorPage(addPage(pages, "TabSheet2", QStringLiteral("库外温湿度管理")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    m_report.setDataSource(QStringLiteral("frDBDataSet2"), &m_roomSource);
    m_report.setDataSource(QStringLiteral("frDBDataSet1"), &m_outdoorSource);

    // Both day pickers and both month choosers start from the server's date.
    const QDate today = serverNow(*context.connection).date();
    m_roomDay->setDate(today);
    m_outdoorDay->setDate(today);
    m_roomChooser->setServerDate(today);
    m_outdoorChooser->setServerDate(today);
    // Default-constructed ranges are what the boxes show if the list or range fetch fails.
    WarehouseRanges first;
    reportDataError(this, [&] {
        // keepChoice false selects the first warehouse, and its ranges fill the four boxes below.
        fillLists(false);
        first = m_log.ranges(m_cabinet->currentText());
    });
    // m_ranges holds exactly four boxes from buildRoomPage: low and high temperature, then low and
    // high humidity.
    for (int i = 0; i < 4; ++i)
        m_ranges[i]->setText(first.texts[size_t(i)]);
    {
        // All four initial loads run under a single wait window.
        WaitWindowScope wait(kLoading);
        loadOutdoorDay();
        loadOutdoorMonth();
        loadRoomDay();
        loadRoomMonth();
    }

    // Connected only after the initial dates and lists are set, so setting them above ran no load
    // twice.
    connect(m_roomDay, &QDateEdit::dateChanged, this, &TfrmTemperatureOption::loadRoomDay);
    connect(m_cabinet, &QComboBox::currentTextChanged, this, &TfrmTemperatureOption::changeCabinet);
    connect(m_outdoorDay, &QDateEdit::dateChanged, this, &TfrmTemperatureOption::loadOutdoorDay);
    connect(m_roomChooser, &MonthChooser::monthChanged, this, &TfrmTemperatureOption::loadRoomMonth);
    connect(m_listCabinet, &QComboBox::currentTextChanged, this, &TfrmTemperatureOption::loadRoomMonth);
    connect(m_outdoorChooser, &MonthChooser::monthChanged, this, &TfrmTemperatureOption::loadOutdoorMonth);
    // Called after both pages exist, because it filters only the children present at this point.
    enterMovesOn();
    // From here on, event() refreshes the lists whenever the window is activated.
    m_created = true;
}

QWidget *TfrmTemperatureOption::buildRoomPage(QWidget *page)
{
    auto *box = named<QGroupBox>("GroupBox1", page);
    auto *head = new QHBoxLayout(box);
    m_roomDay = dayPicker("DTPInDate", box);
    m_cabinet = named<QComboBox>("CmbCaBinet", box);
    m_cabinet->setEditable(true);
    m_cabinet->setMinimumContentsLength(10);
    head->addWidget(new QLabel(QStringLiteral("日期"), box));
    head->addWidget(m_roomDay);
    head->addWidget(new QLabel(QStringLiteral("库号"), box));
    head->addWidget(m_cabinet);
    // This order fixes the meaning of m_ranges: checkReading uses 0/1 for temperature and 2/3 for
    // humidity, and printRoom maps the same indexes to its four variables.
    const char *rangeNames[] = {"EdtLowTemperature", "EdtHighTemperature", "EdtLowHumidity", "EdtHighHumidity"};
    for (int i = 0; i < 4; ++i) {
        if (i % 2 == 0)
            head->addWidget(new QLabel(i == 0 ? QStringLiteral("适宜温度范围") : QStringLiteral("适宜湿度范围"), box));
        else
            head->addWidget(new QLabel(QStringLiteral("到"), box));
        // Even indexes get the range label and odd ones the "to" label, so the boxes pair up as
        // low then high.
        m_ranges << numberBox(rangeNames[i], box);
        head->addWidget(m_ranges.last());
    }
    head->addStretch(1);

    auto *halves = new QHBoxLayout;
    // Half 0 is the morning and half 1 the afternoon. This call order puts the morning's boxes
    // first in m_roomReadings.
    halves->addWidget(buildHalfDay(QStringLiteral("上午"), 0, &m_amStep, &m_amUser));
    halves->addWidget(buildHalfDay(QStringLiteral("下午"), 1, &m_pmStep, &m_pmUser));
    auto *save = namedButton(QStringLiteral("保  存"), "Button4", page);

    auto *list = new QHBoxLayout;
    m_roomChooser = new MonthChooser("CmbCYear", "CmbCMonth", page);
    m_listCabinet = named<QComboBox>("CmbCCabinet", page);
    m_listCabinet->setMinimumContentsLength(10);
    auto *print = namedButton(QStringLiteral("打  印"), "Button3", page);
    list->addWidget(new QLabel(QStringLiteral("选择打印月份"), page));
    list->addWidget(m_roomChooser);
    list->addWidget(new QLabel(QStringLiteral("库号"), page));
    list->addWidget(m_listCabinet);
    list->addWidget(print);
    list->addStretch(1);

    m_roomGrid = named<DataGrid>("DBGrid2", page);
    m_roomGrid->setColumns({{QStringLiteral("ADate"), QStringLiteral("日期"), 90},
                            {QStringLiteral("AmTemperature"), QStringLiteral("上午温度"), 70},
                            {QStringLiteral("AmHumidity"), QStringLiteral("上午湿度"), 70},
                            {QStringLiteral("AmStep"), QStringLiteral("超标后的采取的措施"), 140},
                            {QStringLiteral("AmStepTemperature"), QStringLiteral("采取措施后温度"), 100},
                            {QStringLiteral("AmStepHumidity"), QStringLiteral("采取措施后的湿度"), 110},
                            {QStringLiteral("AMUserName"), QStringLiteral("记录人"), 70},
                            {QStringLiteral("PmTemperature"), QStringLiteral("下午温度"), 70},
                            {QStringLiteral("PmHumidity"), QStringLiteral("下午湿度"), 70},
                            {QStringLiteral("PMStep"), QStringLiteral("超标后采取的措施"), 140},
                            {QStringLiteral("PmStepTemperature"), QStringLiteral("采取措施后温度"), 100},
                            {QStringLiteral("PmStepHumidity"), QStringLiteral("采取措施后湿度"), 100},
                            {QStringLiteral("PMUserName"), QStringLiteral("记录人"), 70}});
    styleGrid(m_roomGrid, m_context);
    m_roomGrid->setDataSet(m_roomMonth);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addLayout(halves);
    layout->addLayout(buttonRow({save}));
    layout->addLayout(list);
    layout->addWidget(m_roomGrid, 1);

    connect(save, &QPushButton::clicked, this, &TfrmTemperatureOption::saveRoom);
    connect(print, &QPushButton::clicked, this, &TfrmTemperatureOption::printRoom);
    return page;
}

// One half-day group: reading, humidity, the measures, the readings after them and the recorder.
QWidget *TfrmTemperatureOption::buildHalfDay(const QString &title, int half, QLineEdit **step, QComboBox **recorder)
{
    // Widget names indexed by half (0 morning, 1 afternoon), then by box position.
    static const char *const names[2][6] = {
        {"EdtAAMTemperature", "EdtAAMHumidity", "EdtAmStep", "EdtStepAmTemperature", "EdtStepAMHumidity", "CmbAUserName"},
        {"EdtAPmTemperature", "EdtAPmHumidity", "EdtPmStep", "EdtStepTemperature", "EdtStepHumidity", "CmbPUserName"}};
    const char *const *n = names[half];
    auto *box = new QGroupBox(title, this);
    auto *grid = new QGridLayout(box);
    QLineEdit *temperature = numberBox(n[0], box);
    QLineEdit *humidity = numberBox(n[1], box);
    *step = named<QLineEdit>(n[2], box);
    QLineEdit *stepTemperature = numberBox(n[3], box);
    QLineEdit *stepHumidity = numberBox(n[4], box);
    *recorder = named<QComboBox>(n[5], box);
    (*recorder)->setEditable(true);
    (*recorder)->setMinimumContentsLength(8);
    // Each half appends four boxes: reading temperature, reading humidity, temperature after
    // measures, humidity after measures. saveRoom copies them into record.readings by position,
    // and checkReading compares their positions with RoomRecord's index constants. Changing this
    // order changes what each stored slot means.
    m_roomReadings << temperature << humidity << stepTemperature << stepHumidity;

    grid->addWidget(new QLabel(QStringLiteral("温度"), box), 0, 0);
    grid->addWidget(temperature, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("相对湿度"), box), 0, 2);
    grid->addWidget(humidity, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("如超标 采取何种养措施"), box), 1, 0, 1, 2);
    grid->addWidget(*step, 1, 2, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("采取措施后"), box), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("温度"), box), 2, 1);
    grid->addWidget(stepTemperature, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("湿度"), box), 2, 3);
    grid->addWidget(stepHumidity, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("记录人"), box), 3, 0);
    grid->addWidget(*recorder, 3, 1, 1, 2);
    // The empty column 5 takes the spare width, so the boxes keep their size.
    grid->setColumnStretch(5, 1);
    return box;
}

QWidget *TfrmTemperatureOption::buildOutdoorPage(QWidget *page)
{
    auto *box = named<QGroupBox>("GroupBox4", page);
    auto *grid = new QGridLayout(box);
    m_outdoorDay = dayPicker("DTPOutDoorDate", box);
    grid->addWidget(new QLabel(QStringLiteral("日期"), box), 0, 0);
    grid->addWidget(m_outdoorDay, 0, 1);
    const struct { const char *name; const char *label; } readings[] = {
        {"EdtAMTemperature", "上午温度"}, {"EdtAMHumidity", "上午相对湿度"}, {"EdtPMTemperature", "下午温度"},
        {"EdtPMHumidity", "下午相对湿度"}, {"EdtGao", "最高温度"}, {"EdtDi", "最低温度"}};
    int i = 0;
    // Each outdoor reading is parsed into OutdoorRecord::readings by position, so this array's
    // order is the stored order.
    for (const auto &reading : readings) {
        m_outdoorReadings << numberBox(reading.name, box);
        // Two readings per row. For example, i = 3 (afternoon humidity) goes to row 2, with its
        // label in column 2 and its box in column 3. Rows 1 to 3 hold the six readings, so the
        // memo goes on row 4.
        grid->addWidget(new QLabel(QString::fromUtf8(reading.label), box), 1 + i / 2, (i % 2) * 2);
        grid->addWidget(m_outdoorReadings.last(), 1 + i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    m_outdoorMemo = named<QLineEdit>("EdtOutDoorMemo", box);
    grid->addWidget(new QLabel(QStringLiteral("备注"), box), 4, 0);
    grid->addWidget(m_outdoorMemo, 4, 1, 1, 3);
    auto *save = namedButton(QStringLiteral("保  存"), "Button2", box);
    grid->addWidget(save, 5, 3);
    grid->setColumnStretch(4, 1);

    auto *list = new QHBoxLayout;
    m_outdoorChooser = new MonthChooser("CmbYear", "CmbMonth", page);
    auto *print = namedButton(QStringLiteral("打  印"), "Button1", page);
    list->addWidget(new QLabel(QStringLiteral("选择打印月份"), page));
    list->addWidget(m_outdoorChooser);
    list->addWidget(print);
    list->addStretch(1);

    m_outdoorGrid = named<DataGrid>("DBGrid1", page);
    m_outdoorGrid->setColumns({{QStringLiteral("ADate"), QStringLiteral("日期"), 90},
                               {QStringLiteral("AMTemperature"), QStringLiteral("上午温度"), 70},
                               {QStringLiteral("AMHumidity"), QStringLiteral("上午相对湿度"), 90},
                               {QStringLiteral("PMTemperature"), QStringLiteral("下午温度"), 70},
                               {QStringLiteral("PMHumidity"), QStringLiteral("下午相对湿度"), 90},
                               {QStringLiteral("HighTemperature"), QStringLiteral("最高温度"), 70},
                               {QStringLiteral("LowTemperature"), QStringLiteral("最低温度"), 70},
                               {QStringLiteral("Memo"), QStringLiteral("备注"), 200},
                               {QStringLiteral("UserName"), QStringLiteral("记录人"), 80}});
    styleGrid(m_outdoorGrid, m_context);
    m_outdoorGrid->setDataSet(m_outdoorMonth);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addLayout(list);
    layout->addWidget(m_outdoorGrid, 1);

    connect(save, &QPushButton::clicked, this, &TfrmTemperatureOption::saveOutdoor);
    connect(print, &QPushButton::clicked, this, &TfrmTemperatureOption::printOutdoor);
    return page;
}

// The warehouses and recorders as the database has them now. On activation the shown warehouse
// stays chosen, so that its ranges, record and month list stay the ones on screen.
void TfrmTemperatureOption::fillLists(bool keepChoice)
{
    // A query that returns no names leaves both boxes of that pair as they are, rather than
    // emptying them.
    const LookupLists lists(*m_context.connection);
    if (const QStringList names = LookupLists::trimmedNames(lists.warehouses()); !names.isEmpty()) {
        refill(m_cabinet, names, keepChoice);
        refill(m_listCabinet, names, keepChoice);
    }
    if (const QStringList names = LookupLists::trimmedNames(lists.users()); !names.isEmpty()) {
        // Recorders always keep their shown text, so a typed recorder name survives a refresh.
        refill(m_amUser, names, true);
        refill(m_pmUser, names, true);
    }
}

bool TfrmTemperatureOption::event(QEvent *event)
{
    // The m_created guard skips activations that arrive during construction, where the constructor
    // has already filled the lists.
    if (event->type() == QEvent::WindowActivate && m_created)
        reportDataError(this, [this] { fillLists(true); });
    return TMDIChild::event(event);
}

// The form is reset first, so a day with no stored record, or a failed query, shows zeros and
// blanks with m_roomExists false.
void TfrmTemperatureOption::loadRoomDay()
{
    m_roomExists = false;
    for (QLineEdit *box : m_roomReadings)
        box->setText(QStringLiteral("0"));
    for (QLineEdit *box : {m_amStep, m_pmStep})
        box->clear();
    for (QComboBox *box : {m_amUser, m_pmUser})
        box->setEditText(QString());
    std::optional<StoredRoomTexts> stored;
    if (!reportDataError(this, [&] { stored = m_log.roomDay(m_roomDay->date(), m_cabinet->currentText()); }) || !stored)
        return;
    m_roomExists = true;
    // Only the first ReadingCount boxes of m_roomReadings are filled, in the order buildHalfDay
    // appended them.
    for (int i = 0; i < RoomRecord::ReadingCount; ++i)
        m_roomReadings[i]->setText(stored->readings[size_t(i)]);
    m_amStep->setText(stored->amStep);
    m_pmStep->setText(stored->pmStep);
    m_amUser->setEditText(stored->amUserName);
    m_pmUser->setEditText(stored->pmUserName);
}

// If the range query fails, the boxes and the day form keep the previous warehouse's values.
void TfrmTemperatureOption::changeCabinet()
{
    WarehouseRanges ranges;
    if (!reportDataError(this, [&] { ranges = m_log.ranges(m_cabinet->currentText()); }))
        return;
    for (int i = 0; i < 4; ++i)
        m_ranges[i]->setText(ranges.texts[size_t(i)]);
    // The stored day record is looked up by warehouse as well as date, so it is reloaded for the
    // new warehouse. m_listCabinet and the month grid are not changed.
    loadRoomDay();
}

void TfrmTemperatureOption::loadOutdoorDay()
{
    // Reset first, as in loadRoomDay, so a missing or failed day leaves zeros, an empty memo and
    // m_outdoorExists false.
    m_outdoorExists = false;
    for (QLineEdit *box : m_outdoorReadings)
        box->setText(QStringLiteral("0"));
    m_outdoorMemo->clear();
    std::optional<StoredOutdoorTexts> stored;
    if (!reportDataError(this, [&] { stored = m_log.outdoorDay(m_outdoorDay->date()); }) || !stored)
        return;
    m_outdoorExists = true;
    for (int i = 0; i < OutdoorRecord::ReadingCount; ++i)
        m_outdoorReadings[i]->setText(stored->readings[size_t(i)]);
    m_outdoorMemo->setText(stored->memo);
}

// The month list follows m_listCabinet, which is chosen separately from the warehouse on the day
// form.
void TfrmTemperatureOption::loadRoomMonth()
{
    reportDataError(this, [this] {
        m_roomMonth->close();
        m_roomMonth->setCommandText(TemperatureLog::roomMonthStatement(m_roomChooser->firstDay(), m_listCabinet->currentText()));
        m_roomMonth->open();
    });
}

void TfrmTemperatureOption::loadOutdoorMonth()
{
    reportDataError(this, [this] {
        m_outdoorMonth->close();
        m_outdoorMonth->setCommandText(TemperatureLog::outdoorMonthStatement(m_outdoorChooser->firstDay()));
        m_outdoorMonth->open();
    });
}

// Every box parsed again: a box that holds no number (an emptied one too) stops the save there.
bool TfrmTemperatureOption::readBoxes(const QList<QLineEdit *> &boxes, double *values)
{
    for (int i = 0; i < boxes.size(); ++i) {
        if (!readNumberText(boxes[i]->text(), &values[i])) {
            // While the message shows and focus moves back, m_checking makes checkReading ignore
            // the resulting focus-out. Otherwise the same box would raise a second message.
            m_checking = true;
            MessageService::notice(kNotANumber, this);
            boxes[i]->setFocus();
            m_checking = false;
            return false;
        }
    }
    return true;
}

void TfrmTemperatureOption::saveRoom()
{
    RoomRecord record;
    // A box that is not a number stops the save before anything is written.
    if (!readBoxes(m_roomReadings, record.readings.data()))
        return;
    record.day = m_roomDay->date();
    record.cabinet = m_cabinet->currentText();
    record.amStep = m_amStep->text();
    // currentText of the editable box includes a name typed but not picked from the list.
    record.amUserName = m_amUser->currentText();
    record.pmStep = m_pmStep->text();
    record.pmUserName = m_pmUser->currentText();
    // m_roomExists tells saveRoom whether the day form was loaded from a stored record.
    if (!reportDataError(this, [&] { m_log.saveRoom(record, m_roomExists); }))
        return;
    // Set after a successful save, so a second save of the same form also passes true.
    m_roomExists = true;
    // The grid shows the new row only if its month and warehouse choice match the saved record.
    loadRoomMonth();
}

void TfrmTemperatureOption::saveOutdoor()
{
    OutdoorRecord record;
    if (!readBoxes(m_outdoorReadings, record.readings.data()))
        return;
    record.day = m_outdoorDay->date();
    record.memo = m_outdoorMemo->text();
    // Outdoor records always take the logged-in user, while storeroom records take the recorder
    // boxes.
    record.userName = m_context.login->FUserName;
    if (!reportDataError(this, [&] { m_log.saveOutdoor(record, m_outdoorExists); }))
        return;
    m_outdoorExists = true;
    loadOutdoorMonth();
}

bool TfrmTemperatureOption::printRoom()
{
    m_report.clearVariables();
    // Builds the month heading from the year box's text followed by 年, then the month box's text
    // followed by 月.
    m_report.setVariable(QStringLiteral("PMonth"), QString(m_roomChooser->yearBox()->currentText().trimmed() + QStringLiteral("年")
                                                               + m_roomChooser->monthBox()->currentText().trimmed() + QStringLiteral("月")));
    m_report.setVariable(QStringLiteral("Cabinet"), m_listCabinet->currentText().trimmed());
    const char *rangeVariables[] = {"LowTemperature", "HighTemperature", "LowHumidity", "HighHumidity"};
    // The ranges come from the boxes at the top, which follow m_cabinet. They can belong to a
    // different warehouse than the printed m_listCabinet.
    for (int i = 0; i < 4; ++i)
        m_report.setVariable(QString::fromLatin1(rangeVariables[i]), m_ranges[i]->text().trimmed());
    return previewRegister(m_report, QStringLiteral("库内温温度记录表.frf"), m_context.mdiArea, this);
}

bool TfrmTemperatureOption::printOutdoor()
{
    // Clearing removes the storeroom variables left by printRoom, so the outdoor layout sets none
    // of its own.
    m_report.clearVariables();
    return previewRegister(m_report, QStringLiteral("库外温温度记录表.frf"), m_context.mdiArea, this);
}

// A reading left: first whether it is a number at all, then (storeroom readings) whether it lies
// in the warehouse's range; a reading out of range sends the user to that half-day's measures.
void TfrmTemperatureOption::checkReading(QLineEdit *box)
{
    double reading = 0;
    // Set while a message from this check or readBoxes is pending. The focus-outs it causes must
    // not start another check.
    if (m_checking)
        return;
    // A message takes the focus away again: no second check until the box has it back.
    m_checking = true;
    // Cleared by a zero-delay timer rather than at each return below, so it stays set through the
    // rest of this call, including the focus moves it makes.
    QTimer::singleShot(0, this, [this] { m_checking = false; });
    if (!readNumberText(box->text(), &reading)) {
        MessageService::notice(kNotANumber, this);
        box->setFocus();
        return;
    }
    // Outdoor boxes are not in m_roomReadings, so indexOf gives -1. They, like the readings after
    // measures, get only the number check.
    const int index = int(m_roomReadings.indexOf(box));
    const bool measured = index == RoomRecord::AmTemperature || index == RoomRecord::AmHumidity
                       || index == RoomRecord::PmTemperature || index == RoomRecord::PmHumidity;
    if (!measured)
        return;
    const bool temperature = index == RoomRecord::AmTemperature || index == RoomRecord::PmTemperature;
    double low = 0;
    double high = 0;
    // Range index 0 selects boxes 0 and 1 (temperature), and 2 selects boxes 2 and 3 (humidity).
    const int range = temperature ? 0 : 2;
    if (!readNumberText(m_ranges[range]->text(), &low) || !readNumberText(m_ranges[range + 1]->text(), &high))
        return; // no range to compare with
    if (TemperatureLog::inRange(reading, low, high))
        return;
    MessageService::notice(temperature ? QStringLiteral("温度超标，需要采取调整措施！") : QStringLiteral("湿度超标，需要采取调整措施！"), this);
    (index < RoomRecord::PmTemperature ? m_amStep : m_pmStep)->setFocus();
}

// Enter in any box of the window moves the focus on, as Tab does.
void TfrmTemperatureOption::enterMovesOn()
{
    // Only widgets that exist when this runs get the filter. Widgets added later would not move
    // focus on Enter.
    for (QWidget *control : findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control) || qobject_cast<QDateEdit *>(control))
            control->installEventFilter(this);
    }
}

bool TfrmTemperatureOption::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto *combo = qobject_cast<QComboBox *>(watched);
        // While a combo's popup list is open, Enter is left to pick the item. Otherwise Enter is
        // consumed and focus moves to the next child.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(combo && combo->view()->isVisible())) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving for another program or a popup is not leaving the box.
        auto *box = qobject_cast<QLineEdit *>(watched);
        // Tab, a click elsewhere and Enter (through focusNextChild) all count as leaving the box
        // and trigger the check.
        if (box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && (m_roomReadings.contains(box) || m_outdoorReadings.contains(box)))
            checkReading(box);
    }
    // Every other event, and a FocusOut after its check, goes on to the base filter.
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
