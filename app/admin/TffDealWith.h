#pragma once

#include "app/admin/DataMaintenance.h"
#include "app/admin/SymbolReplacement.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace qwn {

class SocketConnection;
struct LoginState;

// The data-maintenance dialog: purges chosen kinds of records (page "处理1"), saves sales lines
// of a period into the archive and back (page "处理2"), and replaces a symbol in the drug
// dictionary's texts (page "处理3"). Every action asks for a shop owner's credentials first.
class TffDealWith : public QDialog
{
    Q_OBJECT
public:
    TffDealWith(SocketConnection &connection, const LoginState &login, QWidget *parent = nullptr);

    // The buttons' actions.
    void confirmPurge();
    void saveSales();
    void releaseSales();
    void clearArchive();
    void replaceSymbols(SymbolReplacement::Columns columns);

    void reject() override;

protected:
    // Esc during a replacement pass stops it: the wait window cannot take keys while this
    // dialog is modal.
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct DatePair
    {
        QDateEdit *first;
        QDateEdit *second;
        DayRange range() const;
        void setEnabled(bool enabled) const;
    };

    QWidget *buildPurgePage();
    QWidget *buildArchivePage();
    QWidget *buildSymbolPage();
    DatePair addDatePair(const char *name, QWidget *parent);
    bool checkShopOwner(const QString &notOwnerText);
    PurgeChoice purgeChoice() const;

    SocketConnection &m_connection;
    DataMaintenance m_maintenance;
    QList<DatePair> m_pairs;
    QTabWidget *m_pages;
    QPushButton *m_confirm;
    QPushButton *m_close;
    QCheckBox *m_redundant;
    QCheckBox *m_seasonChecks;
    QCheckBox *m_outStock;
    QCheckBox *m_purchases;
    QCheckBox *m_sales;
    QCheckBox *m_tidyStock;
    QCheckBox *m_returns;
    QCheckBox *m_clearMembers;
    QCheckBox *m_resetMembers;
    QCheckBox *m_priceChanges;
    DatePair m_outStockPair{};
    DatePair m_purchasePair{};
    DatePair m_salesPair{};
    DatePair m_returnPair{};
    DatePair m_priceChangePair{};
    DatePair m_savePair{};
    DatePair m_releasePair{};
    DatePair m_clearPair{};
    QCheckBox *m_clearSaved;
    QLineEdit *m_oldSymbol;
    QLineEdit *m_newSymbol;
    QProgressBar *m_progress;
    bool m_passRunning = false;
    bool m_stopRequested = false;
};

} // namespace qwn
