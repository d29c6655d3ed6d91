/*
 * Tests two login helpers: the rights codec, which packs a string of Y and N flags into hex digits
 * and expands them again, and PasswordHash, whose stored form must be salted and must accept only
 * the exact password. Data-driven slots give each case a named row, while the round trip and the
 * salt checks run on their own.
 */
#include "passwordhash/PasswordHash.h"
#include "common/login/RightsCodec.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

class TestLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rightsCodec_data();
    void rightsCodec();
    void seventyFourFlagsRoundTrip();
    void passwords_data();
    void passwords();
    void eachHashHasItsOwnSalt();
};

void TestLogin::rightsCodec_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("hex");
    // Each hex digit holds four flags, Y as a set bit with the first flag highest and missing
    // flags counted as N: YNY is 1010, which is A.
    QTest::newRow("YNY") << QStringLiteral("YNY") << QStringLiteral("A");
    QTest::newRow("one Y") << QStringLiteral("Y") << QStringLiteral("8");
    // An empty flag string gives an empty result, not a zero digit.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("two flags") << QStringLiteral("YY") << QStringLiteral("C");
    // Blanks at both ends are dropped first: YYYY fills one digit F, and the lone N padded with
    // three more N gives 0.
    QTest::newRow("blanks trimmed") << QStringLiteral(" YYYYN ") << QStringLiteral("F0");
    // 74 flags are 18 full digits plus two flags; YY padded to YYNN is 1100, so the last digit is
    // C.
    QTest::newRow("74 Y") << QString(74, QLatin1Char('Y')) << QString(18, QLatin1Char('F')) + QLatin1Char('C');
    // All N gives zero digits, one per started group of four: 19 of them.
    QTest::newRow("74 N") << QString(74, QLatin1Char('N')) << QString(19, QLatin1Char('0'));
}

void TestLogin::rightsCodec()
{
    QFETCH(QString, flags);
    QFETCH(QString, hex);
    QCOMPARE(YNToHex(flags), hex);
}

void TestLogin::seventyFourFlagsRoundTrip()
{
    QString flags;
    // i*7%3 is zero for every third i, so the flags mix N and Y, and a digit built with its bits
    // in the wrong order would not match.
    for (int i = 0; i < 74; ++i)
        flags.append((i * 7 % 3) ? QLatin1Char('Y') : QLatin1Char('N'));
    const QString back = HexToYN(YNToHex(flags));
    QCOMPARE(back.size(), 76); // two filler flags after the 74th
    QCOMPARE(back.left(74), flags);
    QCOMPARE(HexToYN(QStringLiteral("YNNY")), QStringLiteral("YNNY")); // plain flags pass through
    QCOMPARE(HexToYN(QStringLiteral("a1")), QStringLiteral("aNNNY"));  // lower case is not a digit
}

void TestLogin::passwords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << QStringLiteral("741") << true;
    QTest::newRow("wrong") << QStringLiteral("742") << false;
    QTest::newRow("empty") << QString() << false;
    // A trailing blank is not trimmed before checking, so it counts as a different password.
    QTest::newRow("with a blank") << QStringLiteral("741 ") << false;
}

void TestLogin::passwords()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    // Hashed afresh on every data row; the stored form must not contain the password text followed
    // by a dollar sign.
    const QString stored = PasswordHash::hash(QStringLiteral("741"));
    QVERIFY(!stored.contains(QStringLiteral("741$")));
    QCOMPARE(PasswordHash::verify(typed, stored), accepted);
}

void TestLogin::eachHashHasItsOwnSalt()
{
    const QString a = PasswordHash::hash(QStringLiteral("Secret"));
    const QString b = PasswordHash::hash(QStringLiteral("Secret"));
    // Two hashes of the same password differ, which a per-hash salt gives, yet each one still
    // verifies.
    QVERIFY(a != b);
    QVERIFY(PasswordHash::verify(QStringLiteral("Secret"), b));
    QVERIFY(!PasswordHash::verify(QStringLiteral("secret"), a)); // case-sensitive
    // A value that is not a hash of ours (a password stored as typed) never matches.
    QVERIFY(!PasswordHash::verify(QStringLiteral("741"), QStringLiteral("741")));
    // An empty typed value against an empty stored value is refused as well.
    QVERIFY(!PasswordHash::verify(QString(), QString()));
}

QWN_TEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
