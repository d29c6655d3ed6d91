#pragma once

#include "gsp/RegulatorExportStatements.h"

#include <QDateTime>
#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// A batch of the drug-stock candidates as the export window lists it.
struct StockCandidate
{
    QString name, packing, unit, manufacturer, batch, approval, validTime, kind;
    double quantity = 0;
    qint64 stockId = 0;
};

// What the regulator export window keeps in the account set besides the file it writes: the
// pages' stored conditions, the drug stock chosen by hand for the interface table, records taken
// back out of the export, and the log of generations. Failures throw DataError.
class RegulatorUpload
{
public:
    explicit RegulatorUpload(SocketConnection &connection) : m_connection(connection) {}

    // A page's stored condition by its memo's name (ypys_set and its kin), empty when none is stored.
    QString memo(const QString &name) const;
    // Stores the condition under the name, replacing what was stored.
    void saveMemo(const QString &name, const QString &text);

    // The pharmacy's code at the regulator as 单位信息 stores it, trimmed; empty when none is set.
    QString enterpriseCode() const;

    // The chosen drug stock (ztc_ypkc). chooseAll replaces the choice with every candidate in one
    // transaction: a failure leaves the earlier choice as it was.
    void chooseAll(const ExportConditions &conditions);
    void chooseOne(const StockCandidate &candidate);
    void unchoose(qint64 stockId);
    void clearChosen();
    void openChosen(ClientDataSet &chosen) const;

    // 取消 on the acceptance pages (the stock-in's check date) and on the maintenance page (the
    // batch's check date): the record leaves the export until it is checked again.
    void withdraw(RegulatorExportStatements::Page page, qint64 stockId);

    // The generation log (sjscrq): the last generation's moment (invalid when none), a generation
    // logged, the log opened oldest first, and the whole log cleared.
    QDateTime lastGeneration() const;
    void logGeneration(const QDateTime &at, const QDateTime &from, const QDateTime &to, const QString &user);
    void openLog(ClientDataSet &log) const;
    void clearLog();

private:
    SocketConnection &m_connection;
};

} // namespace qwn
