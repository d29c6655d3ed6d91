#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTest>

#include <array>
#include <utility>

namespace qwn::test {

using MetaCall = void (*)(QObject *, QMetaObject::Call, int, void **);

// Runs one call of a test object's meta-object: an exception that leaves it fails the test
// function being run, with what it said, instead of leaving Qt Test.
void guardedMetaCall(MetaCall original, QObject *object, QMetaObject::Call call, int id, void **arguments);

// A test case whose functions cannot end the whole test program: Qt Test records an exception
// that leaves a test function and throws it on, which ends the program, so every case after it
// goes unrun and unreported. Here a refusal (or any exception) that a test function did not
// expect fails that function, with what it said, and the next function runs. A test that asks
// for a refusal still says so with QVERIFY_THROWS_EXCEPTION.
//
// Qt Test calls a test function through the meta-object the object gives, and a function that a
// base class of the case declares through that base's meta-object: the case gives copies of its
// own meta-object and of its bases' (up to QObject), each calling through the guard; names,
// order and data rows stay the case's.
template <class Case>
class Guarded : public Case
{
public:
    const QMetaObject *metaObject() const override { return &chain().levels[0]; }

private:
    static constexpr int kMostLevels = 8;

    struct Chain
    {
        QMetaObject levels[kMostLevels];
        MetaCall originals[kMostLevels] = {};
    };

    template <int Level>
    static void guardedLevel(QObject *object, QMetaObject::Call call, int id, void **arguments)
    {
        guardedMetaCall(chain().originals[Level], object, call, id, arguments);
    }

    template <int... Level>
    static constexpr auto guards(std::integer_sequence<int, Level...>)
    {
        return std::array<MetaCall, sizeof...(Level)>{&guardedLevel<Level>...};
    }

    static void build(Chain &made)
    {
        static constexpr auto guard = guards(std::make_integer_sequence<int, kMostLevels>{});
        int count = 0;
        // Deeper bases than kMostLevels keep their own meta-objects: their functions run unguarded.
        for (const QMetaObject *level = &Case::staticMetaObject;
             level && level != &QObject::staticMetaObject && count < kMostLevels; level = level->superClass()) {
            made.levels[count] = *level;
            made.originals[count] = level->d.static_metacall;
            made.levels[count].d.static_metacall = guard[count];
            if (count > 0)
                made.levels[count - 1].d.superdata = &made.levels[count];
            ++count;
        }
    }

    static const Chain &chain()
    {
        static Chain made;
        static const bool built = (build(made), true);
        Q_UNUSED(built);
        return made;
    }
};

} // namespace qwn::test

// QTEST_MAIN and QTEST_GUILESS_MAIN over the guarded case.
#define QWN_TEST_MAIN(TestObject) QTEST_MAIN(qwn::test::Guarded<TestObject>)
#define QWN_TEST_GUILESS_MAIN(TestObject) QTEST_GUILESS_MAIN(qwn::test::Guarded<TestObject>)
