#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// The drug number proposed for a node of the numbering tree: the node's auto code followed by the
// greatest serial + 1, at least four digits wide ("…9999" is followed by "…10000"). The serials
// are the digits after the auto code in the numbers of the drugs numbered at that node itself
// (their id is the node's id), compared as numbers of any length; a number with anything but
// digits after the auto code, and the numbers of lower nodes, never count, so the proposal is
// never a number the node already gave. Without such a drug: the auto code + "0001". A proposal
// that a drug outside the node already carries (a number typed by hand) is stepped over.
// Throws DataError.
QString nextDrugNumber(SocketConnection &connection, const QString &autoCode, const QString &nodeId);

// The decimal digits of serial plus one, keeping its width ("0099" gives "0100", "999" gives "1000").
QString incrementDigits(const QString &serial);

} // namespace qwn
