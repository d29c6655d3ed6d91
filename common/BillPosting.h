#pragma once

#include "common/BillLine.h"
#include "data/Sql.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qwn {

class SocketConnection;

// What the bill postings (stock-in, out-stock and purchase return, wholesale order) share: the
// numbering of a posted bill and of a draft, the draft's replacement, the reading of a draft's
// rows, and the staging of purchase lines in StockinfoTemp before they become batches. A bill's
// own class keeps its columns, checks, statements and messages.
class BillPosting
{
public:
    // How many numbers in a row a posting tries before it gives up with its refusal.
    static constexpr int kNumberAttempts = 5;

protected:
    BillPosting(SocketConnection &connection, QString userId, QString userName);

    // The number a bill posts under, allocated and registered inside the posting's transaction.
    // A number that older bills left in the bill's own table without registering it is passed
    // over too: usedQuery followed by the number's literal finds such a row. Throws DataError
    // with refusal when kNumberAttempts numbers in a row are taken or the register gives up.
    QString allocatePostingNumber(const QString &prefix, const Sql &usedQuery, const QString &refusal);
    // Whether usedQuery followed by the number's literal finds a row.
    bool numberTaken(const Sql &usedQuery, const QString &number);

    // Saves a draft under a newly reserved number: in one transaction the draft the bill was
    // loaded from goes (deleteDraft followed by its literal) and insertLines writes the lines
    // under the new number. Returns the number; throws DataError, and then nothing is written.
    QString saveDraftLines(const QString &prefix, const Sql &deleteDraft, const QString &loadedDraft,
                           const std::function<void(const QString &number)> &insertLines);
    // Inside the running transaction: deletes the draft the bill was loaded from, if any.
    void dropLoadedDraft(const Sql &deleteDraft, const QString &loadedDraft);

    // The supplier's invoice number as staged purchase lines carry it: "0" when it has none.
    QString supplierInvoiceNo(int supplierId);
    // One purchase line staged in StockinfoTemp: the values in the order of stagingColumns().
    void stageLine(const QList<Sql> &values);
    static Sql stagingColumns();
    // Copies the staged lines that condition picks (" Where InStock_ID=..." and more) into table.
    void copyStaged(const Sql &table, const Sql &columns, const Sql &condition);
    // The bill's staged lines go once they are copied; their keys are never handed out again.
    void dropStaged(const QString &number);

    SocketConnection &m_connection;
    const QString m_userId;
    const QString m_userName;

private:
    QString allocateUntaken(const QString &prefix, const QString &refusal, const std::function<bool(const QString &)> &taken);
    QString saveDraftReplacing(const QString &prefix, const std::function<void()> &dropDraft,
                               const std::function<void(const QString &number)> &insertLines);
};

} // namespace qwn
