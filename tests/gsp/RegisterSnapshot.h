#pragma once

#include "tests/support/widgets/WindowSnapshot.h"

#include <QRegularExpression>
#include <QWidget>

namespace qwn::test {

// A register window's controls as text, with the month choosers' years and chosen entries (the
// server's month on the day the test runs) written as "(server month)".
inline QString registerSnapshot(const QWidget *window)
{
    static const QRegularExpression chooser(QStringLiteral("(QComboBox CmbC?(?:Year|Month)) \"[^\"]*\" of \"[^\"]*\""));
    return windowSnapshot(window).replace(chooser, QStringLiteral("\\1 (server month)"));
}

} // namespace qwn::test
