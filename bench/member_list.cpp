// The member list's two long tasks on a shop-sized account set, each beside raw SQLite doing the
// same work in the same run:
// - importing a 20,000-row xlsx of new members (reading the sheet and inserting the rows, all in
//   one transaction) against prepared inserts of the same rows on SQLite's C API on a copy of the
//   account set's file;
// - 显示所有 over 50,000 members (the list's SELECT fetched whole into the client dataset)
//   against the same SELECT on SQLite's C API, reading every value.
// Prints times and ratios.
//
//   member_list [import rows] [list rows] [repetitions]

#include "bench/BenchShop.h"
#include "data/ClientDataSet.h"
#include "masterdata/MemberImport.h"
#include "masterdata/MemberList.h"
#include "platform/sheet/XlsxWriter.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qwn;

namespace {

const QStringList kHeadings = {QStringLiteral("编号"),     QStringLiteral("会员卡号"), QStringLiteral("卡类型"),   QStringLiteral("客户名称"),
                               QStringLiteral("折扣率"),   QStringLiteral("性别"),     QStringLiteral("身份证"),   QStringLiteral("地址"),
                               QStringLiteral("电话"),     QStringLiteral("拼音编码"), QStringLiteral("应收款项"), QStringLiteral("应付款项"),
                               QStringLiteral("信用额度"), QStringLiteral("总消费"),   QStringLiteral("积分"),     QStringLiteral("使用"),
                               QStringLiteral("低分"),     QStringLiteral("计数"),     QStringLiteral("备注")};

// One member row under kHeadings, from its number.
QStringList memberRow(int n, int first)
{
    const int k = first + n;
    return {QStringLiteral("B%1").arg(k), QStringLiteral("8%1").arg(k, 8, 10, QLatin1Char('0')), n % 3 ? QStringLiteral("金卡") : QStringLiteral("银卡"),
            QStringLiteral("会员%1").arg(k), QStringLiteral("95"), n % 2 ? QStringLiteral("男") : QStringLiteral("女"),
            QStringLiteral("44010219800101%1").arg(k % 10000, 4, 10, QLatin1Char('0')), QStringLiteral("广州市越秀区东风路%1号").arg(k % 500),
            QStringLiteral("138%1").arg(k, 8, 10, QLatin1Char('0')), QStringLiteral("HY%1").arg(k), QStringLiteral("%1.5").arg(k % 100),
            QStringLiteral("0"), QStringLiteral("500"), QStringLiteral("%1").arg(k % 3000), QStringLiteral("%1").arg(k % 30),
            QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("导入")};
}

void writeSheet(const QString &path, int rows, int first)
{
    XlsxWriter sheet;
    for (int c = 0; c < kHeadings.size(); ++c)
        sheet.setText(0, c, kHeadings.at(c));
    for (int r = 0; r < rows; ++r) {
        const QStringList cells = memberRow(r, first);
        for (int c = 0; c < cells.size(); ++c) {
            bool number = false;
            const double value = cells.at(c).toDouble(&number);
            if (number && c != 1 && c != 6 && c != 8)
                sheet.setNumber(r + 1, c, value);
            else
                sheet.setText(r + 1, c, cells.at(c));
        }
    }
    sheet.save(path);
}

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The same rows inserted on SQLite's C API into a copy of the account set's file, as it was
// before the import, with one prepared statement, each only while its card number is new, in one
// transaction.
void rawImport(const QString &file, const QList<QStringList> &rows)
{
    sqlite3 *db = bench::openRaw(file);
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "insert into Customer (InsureID,Name,CarID,vipname,Remark,DisCount,sex,id,Address,Tel,PY_Code,Receive,Pay,"
                             "Credit,Consume,LowPoint,CountPoint,ConsumePoint,Useable) select ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,? "
                             "where not exists (select 1 from Customer where InsureID=?1)",
                             -1, &insert, nullptr),
          db, "prepare");
    // The rows as the import reads them: its columns in the insert's order.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (int p = 0; p < 19; ++p) {
            const QByteArray text = rows.at(r).value(p).toUtf8();
            sqlite3_bind_text(insert, p + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

qint64 rawSelect(sqlite3 *db, qint64 *sink)
{
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, "Select * from Customer", -1, &stmt, nullptr), db, "prepare");
    const int columns = sqlite3_column_count(stmt);
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: *sink += sqlite3_column_int64(stmt, c); break;
            case SQLITE_FLOAT: *sink += qint64(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT: *sink += sqlite3_column_text(stmt, c)[0] + sqlite3_column_bytes(stmt, c); break;
            default: break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

double millisecondsOf(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    const int importRows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int listRows = argc > 2 ? std::max(importRows, std::atoi(argv[2])) : 50000;
    const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    QTemporaryDir work;
    const QString sheet = work.filePath(QStringLiteral("members.xlsx"));
    writeSheet(sheet, importRows, 0);

    // The import, once: it adds the members to the account set. Raw SQLite inserts into copies
    // of the set as it was before.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='members.bak'"));
    const QString before = set.home().path() + QStringLiteral("Backup/members.bak");
    QList<QStringList> rows;
    CheckedSheet checked;
    ImportOutcome outcome;
    const double read = millisecondsOf([&] { rows = MemberImport::read(sheet); });
    const double checking = millisecondsOf([&] { checked = MemberImport::checked(rows); });
    const bench::Cost insert = bench::timedCost([&] { outcome = MemberImport::importNew(c, checked); });
    const bench::Cost raw = bench::medianOf(repetitions, [&](int) {
        const QString copy = work.filePath(QStringLiteral("raw.db"));
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-wal"));
        QFile::remove(copy + QStringLiteral("-shm"));
        QFile::copy(before, copy);
        return bench::timedCost([&] { rawImport(copy, rows); });
    });
    std::printf("import of %d rows: read %.2f ms, checked %.2f ms, then (%lld added):\n", importRows, read, checking,
                static_cast<long long>(outcome.added));
    bench::printCosts("  insert (once) beside raw SQLite's inserts", {{"in-process", insert}}, raw, "3x");

    // The rest of the members, then 显示所有 against the raw SELECT on the account set's file.
    if (listRows > importRows) {
        const QString more = work.filePath(QStringLiteral("more.xlsx"));
        writeSheet(more, listRows - importRows, importRows);
        MemberImport::importNew(c, MemberImport::checked(MemberImport::read(more)));
    }
    const QString file = QDir(set.home().dataFolder()).filePath(set.databaseName().toLower() + QStringLiteral(".db"));
    ClientDataSet list(&c, QStringLiteral("CommandQuery"));
    MemberList members(list, c);
    qint64 sink = 0;
    qint64 rawRows = 0;
    const bench::Cost showAll = bench::medianOf(repetitions, [&](int) {
        list.close();
        return bench::timedCost([&] { members.showAll(); });
    });
    sqlite3 *db = bench::openRaw(file);
    const bench::Cost select = bench::medianCost(repetitions, [&](int) { rawRows = rawSelect(db, &sink); });
    sqlite3_close(db);
    std::printf("显示所有 over %d members (%d rows; raw SQLite's SELECT %lld rows):\n", listRows, list.recordCount(),
                static_cast<long long>(rawRows));
    bench::printCosts("  显示所有 beside raw SQLite's SELECT", {{"in-process", showAll}}, select);
    return sink == 42 ? 1 : 0;
}
