#pragma once

// A call that is to be refused is asked through refusalOf, which gives what it was refused with;
// an error of a call that is to succeed fails its test function through the guarded test main.

#include <QString>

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

} // namespace qwn::test
