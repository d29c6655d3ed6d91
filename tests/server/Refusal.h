#pragma once

#include <QString>

#include <exception>

namespace qwn::test {

// What a call that is to be refused was refused with: the message of the error it threw, or
// "(not refused)" when it ran. Any error is caught, so that a refusal of the wrong kind fails the
// case that asked for it instead of ending the test program and every case after it.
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

} // namespace qwn::test
