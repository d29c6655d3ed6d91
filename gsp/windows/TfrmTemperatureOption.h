#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "gsp/TemperatureLog.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"

#include <QList>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;
class MonthChooser;

// The temperature and humidity log: one storeroom record per day and warehouse, twice a day, with
// the measures taken when a reading leaves the warehouse's range; one outdoor record per day; a
// month of either log listed and printed.
class TfrmTemperatureOption : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmTemperatureOption(const WindowContext &context, QWidget *parent = nullptr);

    ClientDataSet *roomMonth() const { return m_roomMonth; }
    ClientDataSet *outdoorMonth() const { return m_outdoorMonth; }
    bool roomExists() const { return m_roomExists; }
    bool outdoorExists() const { return m_outdoorExists; }
    Report &report() { return m_report; }

    void loadRoomDay();
    void loadOutdoorDay();
    void changeCabinet();
    void loadRoomMonth();
    void loadOutdoorMonth();
    void saveRoom();
    void saveOutdoor();
    // The prints: the report set up and previewed; false when nothing was previewed.
    bool printRoom();
    bool printOutdoor();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildRoomPage(QWidget *page);
    QWidget *buildOutdoorPage(QWidget *page);
    QWidget *buildHalfDay(const QString &title, int first, QLineEdit **step, QComboBox **recorder);
    void fillLists(bool keepChoice);
    void checkReading(QLineEdit *box);
    bool readBoxes(const QList<QLineEdit *> &boxes, double *values);
    void enterMovesOn();

    WindowContext m_context;
    TemperatureLog m_log;
    ClientDataSet *m_roomMonth;
    ClientDataSet *m_outdoorMonth;
    DataSetReportSource m_roomSource;
    DataSetReportSource m_outdoorSource;
    Report m_report;

    QDateEdit *m_roomDay = nullptr;
    QComboBox *m_cabinet = nullptr;
    QList<QLineEdit *> m_ranges;        // low and high temperature, low and high humidity
    QList<QLineEdit *> m_roomReadings;  // in RoomRecord's order
    QLineEdit *m_amStep = nullptr;
    QLineEdit *m_pmStep = nullptr;
    QComboBox *m_amUser = nullptr;
    QComboBox *m_pmUser = nullptr;
    MonthChooser *m_roomChooser = nullptr;
    QComboBox *m_listCabinet = nullptr;
    DataGrid *m_roomGrid = nullptr;

    QDateEdit *m_outdoorDay = nullptr;
    QList<QLineEdit *> m_outdoorReadings; // in OutdoorRecord's order
    QLineEdit *m_outdoorMemo = nullptr;
    MonthChooser *m_outdoorChooser = nullptr;
    DataGrid *m_outdoorGrid = nullptr;

    bool m_roomExists = false;
    bool m_outdoorExists = false;
    bool m_checking = false;
    bool m_created = false;
};

} // namespace qwn
