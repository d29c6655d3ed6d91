#pragma once

#include "data/Sql.h"
#include "masterdata/StockFinderPick.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class PickerSearchBox;
class SocketConnection;
struct WorkstationSettings;

// The server's time when the stock finder was made at start-up: the near-expiry colouring of the
// finder and of the till's batch picker counts from it for the whole run.
extern QDateTime gPickerToday;

// The stock finder "库存药品查询": one instance for the whole run, with which the wholesale cash
// sale and the loss and overflow bill choose a batch, an amount and a price. The caller tells it
// its bill and the line changed (FinderRequest), names itself in FCallerMode and shows the finder
// modally (pick()), which returns the batch taken with 确 定; batchPicked reports it too. The
// finder keeps its boxes between showings except what each showing sets.
class TfrmfindDrug : public QDialog
{
    Q_OBJECT

public:
    // Makes the run's finder, owned by the main window, and fixes gPickerToday to the server's
    // time (not told when the server cannot say: no batch is then coloured as near its expiry).
    static TfrmfindDrug *createShared(SocketConnection &connection, const WorkstationSettings &settings, QWidget *owner);
    // The run's finder; nullptr before start-up made it.
    static TfrmfindDrug *shared();

    TfrmfindDrug(SocketConnection &connection, const WorkstationSettings &settings, QWidget *owner = nullptr);
    ~TfrmfindDrug() override;

    // "RETAILPF", "LOSEOVER-BS" or "LOSEOVER-BY" (StockFinderPick.h), set before each showing.
    QString FCallerMode;

    // The calling bill and line that the next showing serves; without one no batch is taken.
    void setRequest(const FinderRequest &request) { m_request = request; }
    // Shows the finder modally for the calling bill; the batch taken, nothing when none was.
    std::optional<FinderChoice> pick(const FinderRequest &request, const QString &callerMode);
    // The batch taken with 确 定 in the current or last showing (each showing starts without one).
    std::optional<FinderChoice> picked() const { return m_picked; }
    // The batch the last take of this showing took, a click's too (which does not close the finder).
    std::optional<FinderChoice> taken() const { return m_taken; }

    DataGrid *grid() const { return m_grid; }
    ClientDataSet *result() const { return m_result; }
    PickerSearchBox *searchBox() const { return m_box; }

    // ReturnPickedBatch for the result's current row, with its messages; true when the batch was
    // taken.
    // Says so and takes the cursor to the quantity when it is no number above 0; true then.
    bool amountRefused();
    bool returnPickedBatch();
    // 确 定.
    void confirm();

Q_SIGNALS:
    // 确 定 took a batch; the finder has closed.
    void batchPicked(const qwn::FinderChoice &choice);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBoxes();
    void buildContextMenu();
    void loadWarehouses();
    void loadMenuMarks();
    void prepareForCaller();
    void openFirstList();
    bool openResult(const Sql &sql);
    void searchByType(int type);
    void searchByName();
    // The current row's field of the price kind, as the price box shows it; emptyText for an
    // empty field, "0" when it cannot be read.
    QString priceOfCurrentRow(const QString &emptyText) const;
    void priceKindChosen();
    void warehouseChosen();
    void amountLeft();
    void priceLeft();
    bool warnedNearExpiry(int row) const;

    SocketConnection &m_connection;
    std::optional<FinderRequest> m_request;
    std::optional<FinderChoice> m_taken;  // the batch the last take of this showing took (a click takes it too)
    std::optional<FinderChoice> m_picked; // the batch 确 定 took in this showing
    QString m_likePrefix;
    QString m_warnDays;
    ClientDataSet *m_result;
    DataGrid *m_grid;
    PickerSearchBox *m_box;
    QLineEdit *m_edtAmount;
    QLineEdit *m_edtDrugName;
    QToolButton *m_speedButton1;
    QComboBox *m_curStoreHouseSale;
    QLineEdit *m_edtOutPrice;
    QComboBox *m_edtsele;
    QPushButton *m_btnDrugInfoAdd;
    QPushButton *m_button1;
    QLabel *m_note;
    QAction *m_barCodeFirst;
    QAction *m_codeFirst;
    QAction *m_scanAutoAdd;
    QAction *m_scanManualAdd;
    QAction *m_checkFirstDigit;
};

} // namespace qwn
