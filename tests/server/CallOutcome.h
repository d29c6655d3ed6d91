#pragma once

// A call's error thrown out of a Qt Test function ends the whole test program, and the cases after
// it never run: a call that is to be refused, or to succeed, is asked through these (or through
// QVERIFY_THROWS_EXCEPTION and QVERIFY_THROWS_NO_EXCEPTION) so that any error fails one case only.

#include <QString>
#include <QTest>

#include <exception>

namespace qwn::test {

// What a call that is to be refused was refused with: the message of the error it threw, or
// "(not refused)" when it ran.
template <typename Call>
QString refusalOf(Call &&call)
{
    try {
        call();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(not refused)");
}

// What a call that is to succeed returned; when it throws, its error fails the case (its message
// shown) and `otherwise` stands in for the result.
template <typename T, typename Call>
T resultOr(T otherwise, Call &&call)
{
    try {
        return call();
    } catch (const std::exception &e) {
        QTest::qFail(qPrintable(QStringLiteral("the call failed: ") + QString::fromUtf8(e.what())), __FILE__, __LINE__);
        return otherwise;
    }
}

} // namespace qwn::test
