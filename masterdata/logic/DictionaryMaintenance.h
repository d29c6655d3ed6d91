#pragma once

#include <QString>

#include <functional>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// A generic name as the pinyin batch leaves it: for a drug of an ordinary kind, a name typed as
// "word packing" becomes the word, with the rest as its packing; herbal pieces and precious
// medicinal materials keep their whole names, blanks and all.
struct BatchName
{
    QString name;
    QString packing;
    bool split = false;

    static BatchName of(const QString &kind, const QString &name);
};

// The pinyin batch of the dictionary's options tab: every drug of the list from its current row
// to its last gets its pinyin code made anew from its generic name (cut to 20 bytes), after the
// name has been split as BatchName says. The list moves along the rows and is not reopened, so it
// shows the old texts until the next search. afterRow runs after each row is written. The rows are
// committed a few hundred at a time; a statement the server refuses throws DataError and ends the
// batch there, and the rows done before it keep their texts.
void regeneratePinyinCodes(ClientDataSet &list, SocketConnection &connection, const std::function<void()> &afterRow);

// The dictionary purge (dictionaryPurgeStatement) in its one statement; throws DataError, and then
// no drug is gone.
void purgeDictionary(SocketConnection &connection);

} // namespace qwn
