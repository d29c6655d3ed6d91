/*
 * Wraps one meta-call so that an escaping exception fails the running test function.
 */
#include "tests/support/GuardedTest.h"

#include <QByteArray>

#include <exception>

namespace qwn::test {

void guardedMetaCall(MetaCall original, QObject *object, QMetaObject::Call call, int id, void **arguments)
{
    try {
        original(object, call, id, arguments);
    } catch (const std::exception &escaped) {
        const QByteArray said = "Unexpected refusal: " + QByteArray(escaped.what());
        // qFail records the failure and returns, so the exception ends here.
        QTest::qFail(said.constData(), __FILE__, __LINE__);
    } catch (...) {
        QTest::qFail("Unexpected exception of an unknown type", __FILE__, __LINE__);
    }
}

} // namespace qwn::test
