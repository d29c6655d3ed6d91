#pragma once

#include "data/Sql.h"
#include "masterdata/DrugInfoOptions.h"
#include "masterdata/DrugRecord.h"

#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The drug editor's save mode, the tag of its save button.
enum class DrugSaveMode { None = 0, Add = 1, Change = 2 };

// The row a change works on, as the dictionary's list held it when the editor was filled.
struct StoredDrug
{
    QString drugId; // trimmed; not a whole number: the row is found by its texts instead
    QString drugNo;
    QString name;
    QString packing;
    QString manufacturer;
    static StoredDrug fromCurrentRow(ClientDataSet &list);
};

// Why the save stopped before writing: the message, the box to bring forward (its column and the
// editor's tab) and how it is shown.
struct DrugRefusal
{
    enum class Kind {
        None,
        Message,   // a notice, then the box is focused
        Duplicate, // the box titled "重复提示", then the box is focused with its text selected
        Category,  // the notice, then the category picker; the save ends whatever is picked
    };
    Kind kind = Kind::None;
    QString message;
    QString column;
    int tab = -1;
    bool select = false;

    explicit operator bool() const { return kind != Kind::None; }
};

// The drug editor's save without its widgets: the checks in their order, then one insert or
// update statement, then the opener's list refreshed.
class DrugSaving
{
public:
    DrugSaving(SocketConnection &connection, const DrugInfoOptions &options) : m_connection(connection), m_options(options) {}

    // The checks. They change the record as the save does (the pinyin code cut to 20 bytes, empty
    // stock limits set to "0"), also when a later check refuses. Throws DataError.
    DrugRefusal check(DrugRecord &record, DrugSaveMode mode, const StoredDrug &stored);
    // check(), then the statement when nothing was refused. Throws DataError; then nothing is written.
    DrugRefusal save(DrugRecord &record, DrugSaveMode mode, const StoredDrug &stored);

    bool numberTaken(const QString &drugNo);

    // Why a number box's text cannot be saved, empty when it can: every number of the editor (the
    // prices, rates, limits and months) is zero or more, typed without the exponent form.
    // notANumber is the box's own message for a text that is no number (empty: the editor's).
    static QString numberRefusal(const QString &typed, const QString &notANumber = QString());

    // The statements of a checked record (every number box holds a number).
    static Sql insertStatement(const DrugRecord &record, bool approved);
    static Sql updateStatement(const DrugRecord &record, const StoredDrug &stored);
    // 医保类型's value: the position of its trimmed text in its list, 0 when not there.
    static int insuranceTypeOf(const QString &text);

    // After a save. From the dictionary (openMode 1): a change reopens the list with its statement
    // on the saved drug, an add lists the drugs of the saved generic name on the last. From a
    // drug picker (openMode 2): the picker's list by the generic name. Throws DataError.
    static void refreshList(ClientDataSet &list, int openMode, DrugSaveMode mode, const StoredDrug &stored, const QString &drugName);

private:
    static DrugRefusal refuse(const QString &message, const char *column, bool select = false,
                              DrugRefusal::Kind kind = DrugRefusal::Kind::Message);

    SocketConnection &m_connection;
    DrugInfoOptions m_options;
};

} // namespace qwn
