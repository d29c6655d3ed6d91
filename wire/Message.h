#pragma once

#include "wire/ResultSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qwn {

// The server name and class identifier a client must ask for.
inline constexpr char kServerName[] = "VERARizezo.vivodedVordakVerarizezos";
inline constexpr char kServerClassId[] = "{D4D0F942-65E6-4CF3-A053-0EA0899F7BDE}";

struct Request
{
    enum class Kind : quint8 { Hello = 1, Open = 2, Execute = 3, Call = 4 };

    Kind kind = Kind::Execute;
    QString provider;  // Open/Execute: the provider label; Call: the method name; Hello: the server name
    QString text;      // Open/Execute: the SQL text; Hello: the class identifier
    QStringList args;  // Call: the method's text arguments; Hello: the client's computer name (optional)
    QList<QByteArray> bytes; // Call: the method's byte arguments (a chunk of a file in transit)
    // Open: a lone statement's first rows, this many, are sent ahead of its whole answer once they
    // are there (0: the whole answer only).
    quint32 firstRowsAhead = 0;

    static Request hello(const QString &serverName, const QString &classId);
    static Request open(const QString &provider, const QString &sql);
    static Request execute(const QString &provider, const QString &sql);
    static Request call(const QString &method, const QStringList &args, const QList<QByteArray> &bytes = {});
};

struct Response
{
    bool ok = true;
    QString error;           // the server's message when !ok
    bool hasRows = false;    // Open: a result set follows
    ResultSet rows;
    QVariantList outputs;    // Call: the method's outputs
    qint64 rowsAffected = 0; // Execute
    bool ahead = false;      // Open: the first rows only, sent ahead; the whole answer follows

    static Response failure(const QString &message);
};

// Encoding of one message body (the payload of a frame).
QByteArray encodeRequest(const Request &request);
QByteArray encodeResponse(const Response &response);
// The same body in parts: the head, then each column's buffers as the result holds them, so that
// a large result is sent without being copied into one body.
QList<QByteArray> encodeResponseParts(const Response &response);
// Both throw WireError on a malformed body.
Request decodeRequest(const QByteArray &body);
Response decodeResponse(const QByteArray &body);

} // namespace qwn
