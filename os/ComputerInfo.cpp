/*
 * Gives this computer's host name cut at the first dot, and one IPv4 address taken from the
 * interfaces that are up: getLocalIP gathers their addresses in the order Qt lists the interfaces,
 * and lastIPv4 keeps the last IPv4 one that is not loopback.
 */
#include "os/ComputerInfo.h"

#include <QNetworkInterface>
#include <QSysInfo>

namespace qwn {

QString getComputerNameStr()
{
    const QString host = QSysInfo::machineHostName();
    // "till1.shop.lan" gives "till1"; a name without a dot comes back whole.
    return host.section(QLatin1Char('.'), 0, 0);
}

QString lastIPv4(const QList<QHostAddress> &addresses)
{
    QString result;
    for (const QHostAddress &address : addresses) {
        // Each match overwrites the one before, so the last wins; the text stays empty when none
        // matches.
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            result = address.toString();
    }
    return result;
}

QString getLocalIP()
{
    QList<QHostAddress> addresses;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            addresses.append(entry.ip());
    }
    return lastIPv4(addresses);
}

} // namespace qwn
