#pragma once

#include <QString>

class QWidget;

namespace qwn {

class SocketConnection;

// The member/customer pick list of the sales statistics windows: with a typed text it first looks
// for pinyin codes containing it, then card numbers starting with it, then names starting with it,
// and shows the search type that found rows. The chosen customer's name, or an empty text.
QString pickCustomer(SocketConnection &connection, const QString &typed, QWidget *owner);

} // namespace qwn
