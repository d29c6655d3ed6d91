/*
 * Checks DataSetModel over a ClientDataSet loaded from drugPacket without any connection, with
 * QAbstractItemModelTester checking the model's consistency on every change. The tests read texts
 * and header data, reorder by index, edit, append, delete, close, load new data and finally
 * destroy the dataset. Changes in place must arrive as dataChanged, while reordering, appending
 * and deleting rows must reset the model.
 */
#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"
#include "tests/data/DrugPacket.h"
#include "tests/support/GuardedTest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSignalSpy>
#include <QTest>

using namespace qwn;

// The grid's table over a dataset: texts as the fields read, following the dataset's changes.
class TestDataSetModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showsTheFieldTexts();
    void followsTheOrder();
    void followsEdits();
    void followsOpenAndClose();

private:
    std::unique_ptr<ClientDataSet> m_dataSet;
    std::unique_ptr<DataSetModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // Reads a cell as text, finding its column by field name.
    QString cell(int row, const QString &field) const;
};

// Each test starts from the same five-row packet.
void TestDataSetModel::init()
{
    m_dataSet = std::make_unique<ClientDataSet>();
    m_dataSet->setData(test::drugPacket());
    m_model = std::make_unique<DataSetModel>(m_dataSet.get());
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestDataSetModel::cleanup()
{
    // Destroyed in reverse order of creation: the tester before the model it watches, the model
    // before its dataset.
    m_tester.reset();
    m_model.reset();
    m_dataSet.reset();
}

QString TestDataSetModel::cell(int row, const QString &field) const
{
    return m_model->index(row, m_dataSet->fieldIndex(field)).data().toString();
}

void TestDataSetModel::showsTheFieldTexts()
{
    QCOMPARE(m_model->rowCount(), 5);
    QCOMPARE(m_model->columnCount(), 7);
    QCOMPARE(m_model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("DrugName"));
    QCOMPARE(cell(0, QStringLiteral("DrugName")), QStringLiteral("阿司匹林"));
    // The price 3.0 reads 3, without a fraction.
    QCOMPARE(cell(1, QStringLiteral("Price")), QStringLiteral("3"));
    // A date stored at midnight shows without a time, one with a time shows it in full.
    QCOMPARE(cell(0, QStringLiteral("ValidTime")), QStringLiteral("2025-01-31"));
    QCOMPARE(cell(2, QStringLiteral("ValidTime")), QStringLiteral("2026-03-01 08:00:00"));
    // A null price shows as an empty text, not 0.
    QCOMPARE(cell(3, QStringLiteral("Price")), QString());
    // EditRole gives the stored double instead of its text.
    QCOMPARE(m_model->index(4, 3).data(Qt::EditRole), QVariant(0.1));
}

void TestDataSetModel::followsTheOrder()
{
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    // Ascending by Price puts the null price of Drug_ID 4 first.
    m_dataSet->setIndexFieldNames(QStringLiteral("Price"));
    QCOMPARE(cell(0, QStringLiteral("Drug_ID")), QStringLiteral("4"));
    // This index orders by Price descending, as the rows show: 12.5 of Drug_ID 1 first, the null
    // last.
    m_dataSet->addIndex(QStringLiteral("iPrice"), QStringLiteral("Price"), QStringLiteral("Price"));
    m_dataSet->setIndexName(QStringLiteral("iPrice"));
    QCOMPARE(m_model->rowCount(), 5);
    QCOMPARE(cell(0, QStringLiteral("Drug_ID")), QStringLiteral("1"));
    QCOMPARE(cell(4, QStringLiteral("Drug_ID")), QStringLiteral("4"));
    // One reset for each change of order.
    QCOMPARE(resets.size(), 2);
}

void TestDataSetModel::followsEdits()
{
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    // recNo is 1-based, so this is model row 1.
    m_dataSet->setRecNo(2);
    m_dataSet->edit();
    m_dataSet->fieldByName(QStringLiteral("Price")).setAsFloat(0.1 + 0.2);
    m_dataSet->post();
    // An edit in place gives exactly one dataChanged for row 1 and no reset.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(cell(1, QStringLiteral("Price")), QStringLiteral("0.3"));
    QCOMPARE(resets.size(), 0);

    // Appending and deleting change the row count, so each resets the model.
    m_dataSet->append();
    m_dataSet->fieldByName(QStringLiteral("DrugName")).setAsString(QStringLiteral("新药"));
    m_dataSet->post();
    QCOMPARE(m_model->rowCount(), 6);
    QCOMPARE(cell(5, QStringLiteral("DrugName")), QStringLiteral("新药"));
    m_dataSet->first();
    // Deleting the first row moves Drug_ID 2 to the top.
    m_dataSet->deleteRecord();
    QCOMPARE(m_model->rowCount(), 5);
    QCOMPARE(cell(0, QStringLiteral("Drug_ID")), QStringLiteral("2"));
    QCOMPARE(resets.size(), 2);
}

// After close the model has no rows or columns; new data brings them back, and destroying the
// dataset empties the model.
void TestDataSetModel::followsOpenAndClose()
{
    m_dataSet->close();
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->columnCount(), 0);
    ResultSet two;
    // A column with an empty type name still has its header.
    two.columns = {{QStringLiteral("N"), QString()}};
    // With a single column the two values fill two rows.
    two.appendValues({qint64(1), qint64(2)});
    m_dataSet->setData(two);
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("N"));
    // The model outlives its dataset and must then report no rows.
    m_dataSet.reset();
    QCOMPARE(m_model->rowCount(), 0);
}

QWN_TEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
