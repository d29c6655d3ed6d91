/*
 * Loads ManufactureInfo, ordered by name, into a dataset and sends insert, update and delete
 * statements on the UserQry provider. columns and textsOf list the seven fields in the same order,
 * so add and change pair each column with its trimmed text by position. add and change pass the
 * entry through refusal before anything is sent. change and removeCurrent address the dataset's
 * current row by its Manu_ID, read at call time.
 */
#include "masterdata/ManufacturerList.h"

#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"

#include <QStringList>

namespace qwn {

namespace {

const QString kStatements = QStringLiteral("UserQry");

// The columns in the order of the entry's texts.
const QStringList &columns()
{
    // The order must match textsOf and ManufacturerEntry, because change pairs columns with texts
    // by index.
    static const QStringList names = {QStringLiteral("PY_Code"), QStringLiteral("Manu_Name"), QStringLiteral("Tel"),
                                      QStringLiteral("Zip_Code"), QStringLiteral("Address"),
                                      QStringLiteral("Product_Range"), QStringLiteral("Comment")};
    return names;
}

QStringList textsOf(const ManufacturerEntry &entry)
{
    return {entry.pyCode.trimmed(),  entry.name.trimmed(),         entry.tel.trimmed(),    entry.zipCode.trimmed(),
            entry.address.trimmed(), entry.productRange.trimmed(), entry.comment.trimmed()};
}

} // namespace

void ManufacturerList::reload()
{
    m_list.close();
    m_list.setCommandText("Select * from ManufactureInfo order by Manu_Name");
    m_list.open();
}

QString ManufacturerList::refusal(const ManufacturerEntry &entry)
{
    // The code is tested before the name, so an entry missing both reports the code.
    if (entry.pyCode.trimmed().isEmpty())
        return QStringLiteral("拼音编码不能是空值！");
    if (entry.name.trimmed().isEmpty())
        return QStringLiteral("厂商名称不能是空值！");
    return QString();
}

QString ManufacturerList::add(const ManufacturerEntry &entry)
{
    const QString refused = refusal(entry);
    if (!refused.isEmpty())
        return refused;
    QList<Sql> values;
    for (const QString &text : textsOf(entry))
        values << Sql::text(text);
    // The column list and the values come from two parallel lists, so the i-th value lands in the
    // i-th column.
    m_connection.execute(kStatements, Sql("Insert into ManuFactureinfo (") + Sql::names(columns()) + ") Values(" + Sql::join(values, ",") + ")");
    return QString();
}

QString ManufacturerList::change(const ManufacturerEntry &entry)
{
    const QString refused = refusal(entry);
    if (!refused.isEmpty())
        return refused;
    const QStringList texts = textsOf(entry);
    QList<Sql> assignments;
    // Both lists have seven entries, so index i pairs one column with its own text.
    for (int i = 0; i < columns().size(); ++i)
        assignments << Sql::name(columns().at(i)) + "=" + Sql::text(texts.at(i));
    m_connection.execute(kStatements, Sql("Update ManuFactureinfo Set  ") + Sql::join(assignments, ",") + " Where Manu_Id=" + currentKey());
    return QString();
}

void ManufacturerList::removeCurrent()
{
    // The dataset is not reloaded here; reload shows the deletion.
    m_connection.execute(kStatements, Sql("Delete from ManufactureInfo Where Manu_ID=") + currentKey());
}

bool ManufacturerList::hasRows() const
{
    return m_list.active() && !m_list.isEmpty();
}

ManufacturerEntry ManufacturerList::currentEntry() const
{
    const auto text = [this](const char *field) {
        // Each field is trimmed, matching the trimmed texts that add and change store.
        return m_list.fieldByName(QString::fromLatin1(field)).asString().trimmed();
    };
    return {text("PY_Code"), text("Manu_Name"), text("Tel"),    text("Zip_Code"),
            text("Address"), text("Product_Range"), text("Comment")};
}

Sql ManufacturerList::currentKey() const
{
    // Read as a whole number, so the statement names one row and nothing else.
    return Sql::key(m_list.fieldByName(QStringLiteral("Manu_ID")).asInteger());
}

} // namespace qwn
