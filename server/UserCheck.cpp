/*
 * Checks a user's logon, rights and password against the set's UserInfo and SysPass tables,
 * running each statement under a Trusted guard on the engine and comparing passwords through
 * PasswordHash. run is the core check; changePassword reuses it in credentials order before
 * writing a new hash. Texts enter SQL through literal as N-quoted strings with doubled quotes. A
 * catalogue or rights query that fails counts as an open set or as no right.
 */
#include "server/UserCheck.h"
#include "passwordhash/PasswordHash.h"
#include "server/sql/SqlEngine.h"

namespace qwn {

namespace {

QString literal(const QString &text)
{
    // Quotes are doubled, so a'b becomes N'a''b'.
    QString quoted = text;
    return QStringLiteral("N'") + quoted.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The same rows without one column, as the wire carries them.
ResultSet withoutColumn(const SqlResult &rows, int column)
{
    // The password column is dropped both from the column list and from every row; values are
    // appended row after row, so three columns without column 1 give each row its values 0 and 2.
    ResultSet out;
    for (int c = 0; c < rows.columnCount(); ++c) {
        if (c != column)
            out.columns.append({rows.column(c).name, rows.column(c).declaredType});
    }
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (c != column)
                out.append(rows.value(r, c));
        }
    }
    return out;
}

QVariant firstRowValue(const SqlResult &rows, const QString &name)
{
    // An absent column or an empty result gives a null value, whose text is empty, so the
    // administrator test at the caller fails.
    const int c = rows.columnIndex(name);
    return c < 0 || rows.rowCount() == 0 ? QVariant() : rows.value(0, c);
}

// Menu rights as they are stored: plain Y/N flags when the text starts with one of them, else
// four flags to each upper-case hexadecimal digit, the first in the high bit, any other character
// standing for one flag of its own (as the login reads them).
bool grantsMenuFlag(const QString &stored, int flag)
{
    // Flags count from one. For "A" (binary 1010), flag 1 has wanted 0 at position 0 and tests bit
    // 8, which is set; flag 2 tests bit 4, which is clear. For "3A", flag 5 falls past the first
    // digit's four places and tests the top bit of A, which is set. Lower-case letters are no
    // digits and take one place each, true only for 'Y'. A flag past the end reads as not granted.
    const QString text = stored.trimmed();
    const int wanted = flag - 1;
    if (text.startsWith(QLatin1Char('Y')) || text.startsWith(QLatin1Char('N')))
        return wanted < text.size() && text.at(wanted) == QLatin1Char('Y');
    int position = 0;
    for (const QChar c : text) {
        const int digit = c.isDigit() && c.unicode() < 0x80 ? c.unicode() - '0'
                        : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                                            : -1;
        const int width = digit < 0 ? 1 : 4;
        if (wanted < position + width)
            return digit < 0 ? c == QLatin1Char('Y') : (digit & (8 >> (wanted - position))) != 0;
        position += width;
    }
    return false;
}

bool isClosed(SqlEngine &engine, const QString &database)
{
    try {
        const SqlEngine::Outcome set = engine.runStatement(
            QStringLiteral("select canUse from [Master]..quorvaneDrugDB where DatabaseName=") + literal(database));
        // A set is closed only when its catalogue row holds "0"; a set with no row is open.
        return set.rows.rowCount() > 0 && set.rows.value(0, 0).toString().trimmed() == QStringLiteral("0");
    } catch (const SqlError &) {
        return false; // no catalogue yet: no set is closed
    }
}

} // namespace

UserCheck UserCheck::run(SqlEngine &engine, const QString &database, const QString &userId, const QString &password, const Options &options)
{
    const SqlEngine::Trusted trusted(engine);
    UserCheck check;
    const SqlResult found =
        engine.runStatement(QStringLiteral("Select * from UserInfo where UserID=") + literal(userId.trimmed())).rows;
    const int passwordColumn = found.columnIndex(QStringLiteral("UserPsw"));
    // An unknown user returns the check as default-constructed, with no fields read.
    if (found.rowCount() == 0 || passwordColumn < 0)
        return check;
    const QString stored = found.value(0, passwordColumn).toString();
    check.administrator = firstRowValue(found, QStringLiteral("ShopMan")).toString().trimmed() == QStringLiteral("是");
    check.userId = firstRowValue(found, QStringLiteral("UserID")).toString().trimmed();
    check.row = withoutColumn(found, passwordColumn);
    // In credentials order the closed-set test is skipped and a correct password of a
    // non-administrator gives NotAdministrator instead of LoggedOn.
    if (options.order == Order::Credentials) {
        if (!PasswordHash::verify(password, stored))
            check.outcome = LogonOutcome::WrongPassword;
        else
            check.outcome = check.administrator ? LogonOutcome::LoggedOn : LogonOutcome::NotAdministrator;
        return check;
    }
    // Administrators pass a closed set; the closed test comes before the password, and without
    // testPassword the user is reported found without any check of the password.
    if (options.refuseClosedSet && !check.administrator && isClosed(engine, database))
        check.outcome = LogonOutcome::ClosedSet;
    else if (!options.testPassword)
        check.outcome = LogonOutcome::UserFound;
    else
        check.outcome = PasswordHash::verify(password, stored) ? LogonOutcome::LoggedOn : LogonOutcome::WrongPassword;
    return check;
}

UserCheck::StoredRights UserCheck::storedRights(SqlEngine &engine, const QString &userId)
{
    const SqlEngine::Trusted trusted(engine);
    try {
        const SqlResult found =
            engine.runStatement(QStringLiteral("Select Oper, ShopMan from UserInfo where UserID=") + literal(userId.trimmed())).rows;
        // Oper and ShopMan are read by position, in the order the select names them.
        if (found.rowCount() == 0)
            return {};
        return {grantsMenuFlag(found.value(0, 0).toString(), kUsersWindowFlag),
                found.value(0, 1).toString().trimmed() == QStringLiteral("是")};
    } catch (const SqlError &) {
        return {}; // no rights to be read: no right
    }
}

LogonOutcome UserCheck::checkSystemPassword(SqlEngine &engine, const QString &password, bool testPassword)
{
    const SqlEngine::Trusted trusted(engine);
    const SqlResult found = engine.runStatement(QStringLiteral("select SysPassword from SysPass")).rows;
    // With no row the stored text is empty, which is no hash, so the answer is NoSuchUser.
    const QString stored = found.rowCount() ? found.value(0, 0).toString().trimmed() : QString();
    // A value that is no hash (written by hand, or scrambled as before) proves nothing.
    if (!PasswordHash::isHash(stored))
        return LogonOutcome::NoSuchUser;
    if (!testPassword)
        return LogonOutcome::UserFound;
    // Here the password is trimmed before verifying, unlike in run.
    return PasswordHash::verify(password.trimmed(), stored) ? LogonOutcome::LoggedOn : LogonOutcome::WrongPassword;
}

LogonOutcome UserCheck::changePassword(SqlEngine &engine, const QString &userId, const QString &oldPassword,
                                       const QString &newPassword)
{
    Options checks;
    checks.order = Order::Credentials;
    // The database is empty because credentials order never looks at it; NotAdministrator is
    // accepted so that any user with the right password can change it, and the update uses the
    // UserID as stored.
    const UserCheck check = run(engine, QString(), userId, oldPassword, checks);
    if (check.outcome != LogonOutcome::LoggedOn && check.outcome != LogonOutcome::NotAdministrator)
        return check.outcome;
    const SqlEngine::Trusted trusted(engine);
    engine.runStatement(QStringLiteral("Update UserInfo Set UserPsw=") + literal(PasswordHash::hash(newPassword))
                        + QStringLiteral(" Where UserID=") + literal(check.userId));
    return LogonOutcome::LoggedOn;
}

} // namespace qwn
