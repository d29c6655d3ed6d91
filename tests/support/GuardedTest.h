#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTest>

#include <exception>

namespace qwn::test {

// A test case whose functions cannot end the whole test program: Qt Test records an exception
// that leaves a test function and throws it on, which ends the program, so every case after it
// goes unrun and unreported. Here a refusal (or any exception) that a test function did not
// expect fails that function, with what it said, and the next function runs. A test that asks
// for a refusal still says so with QVERIFY_THROWS_EXCEPTION.
//
// Qt Test calls a test function through the meta-object the object gives, so the case gives a
// copy of its own whose call goes through a guard; names, order and data rows stay the case's.
template <class Case>
class Guarded : public Case
{
public:
    const QMetaObject *metaObject() const override { return &guardedMetaObject(); }

private:
    static void guardedCall(QObject *object, QMetaObject::Call call, int id, void **arguments)
    {
        try {
            Case::staticMetaObject.d.static_metacall(object, call, id, arguments);
        } catch (const std::exception &escaped) {
            const QByteArray said = "Unexpected refusal: " + QByteArray(escaped.what());
            QTest::qFail(said.constData(), __FILE__, __LINE__);
        } catch (...) {
            QTest::qFail("Unexpected exception of an unknown type", __FILE__, __LINE__);
        }
    }

    static const QMetaObject &guardedMetaObject()
    {
        static const QMetaObject guarded = [] {
            QMetaObject copy = Case::staticMetaObject;
            copy.d.static_metacall = &guardedCall;
            return copy;
        }();
        return guarded;
    }
};

} // namespace qwn::test

// QTEST_MAIN and QTEST_GUILESS_MAIN over the guarded case.
#define QWN_TEST_MAIN(TestObject) QTEST_MAIN(qwn::test::Guarded<TestObject>)
#define QWN_TEST_GUILESS_MAIN(TestObject) QTEST_GUILESS_MAIN(qwn::test::Guarded<TestObject>)
