#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

namespace qwn {

// The name of this computer (the host name without its domain); an empty text when unknown.
QString getComputerNameStr();

// The dotted IPv4 address of this computer: the last of its network addresses; an empty text
// when it has none.
QString getLocalIP();

// The dotted text of the last IPv4 address of the list that is not a loopback address.
QString lastIPv4(const QList<QHostAddress> &addresses);

} // namespace qwn
