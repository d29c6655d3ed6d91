#pragma once

#include <QString>
#include <QStringList>

namespace qwn {

// A list of names as the user records keep it (the warehouses a user may query or sell from):
// each name between single quotes, joined by commas, nothing around them, as 'A','B'.
QString joinQuotedNames(const QStringList &names);

// The names of such a list, in order. Read name by name, so that 'AB' never stands for "A".
QStringList splitQuotedNames(const QString &stored);

} // namespace qwn
