#pragma once

#include "selling/SplitPackTill.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QEvent;
class QLineEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;
struct TillExpiry;

// 药品拆零: the till's tab that opens packs of a batch into a pool of units. The till hands it the
// keys and focus changes of its boxes.
// No signals or slots of its own: a plain page of the till's tabs.
class SplittingTab : public QWidget
{
public:
    SplittingTab(SplitPackTill &split, SocketConnection &connection, const TillExpiry &expiry, QWidget *parent);

    void setRowColours(const QColor &rows);
    void fillCabinets();
    void clearLookUp();
    void reloadPools();

    // The look-up keys of the search boxes; true when the key is used up.
    bool filterKey(QObject *watched, QEvent *event);
    // A box of the tab left (not for a message box or a menu).
    void boxLeft(QObject *box);

private:
    void build();
    void lookUp(SplittableLookUp kind, const QString &text);
    void takeSplittableBatch();
    bool checkPacks();
    bool checkPartPrice();
    void Button1Click();
    void clearSplittingBoxes();

    SplitPackTill &m_split;
    SocketConnection &m_connection;
    const TillExpiry &m_expiry;
    ClientDataSet *m_splittable;
    ClientDataSet *m_pools;
    std::optional<SplittableBatch> m_chosenBatch;

    QLineEdit *EdtCPY_Code;
    QLineEdit *edtcDrugNo;
    QLineEdit *EdtCDrugName;
    QLineEdit *EdtCDrugSpec;
    QLineEdit *EdtCDrugUnit;
    QLineEdit *EdtCRetailMoney;
    QLineEdit *EdtCDrugAmount;
    QLineEdit *EdtCPartName;
    QLineEdit *EdtCPartSpec;
    QLineEdit *EdtCPartUnit;
    QLineEdit *EdtCPartAmount;
    QLineEdit *EdtCPartPrice;
    QComboBox *CmbCabinet;
    QLineEdit *EdtCInPrice;
    QLineEdit *EdtCPartPerPack;
    DataGrid *DBGridCStock;
    DataGrid *DBGridPools;
};

} // namespace qwn
