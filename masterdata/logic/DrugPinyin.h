#pragma once

#include <QHash>
#include <QString>

namespace qwn {

class SocketConnection;

// The pinyin code of a drug's generic name: each GBK character whose two bytes both reach 0xA0 is
// looked up in hz_pym (its trimmed zjm), else takes its first-level initial, else gives nothing;
// every other character (digits, Latin letters in their own case, symbols of one byte, characters
// outside GBK) is copied unchanged. No trimming, upper-casing or length limit: the editor does
// those. All characters of the name are looked up in one statement. Throws DataError.
QString DrugNameToPyCode(SocketConnection &connection, const QString &name);

// The codes of hz_pym read once, for a batch of names: codeOf() gives what DrugNameToPyCode gives
// for the same name and table, without a statement per name.
class PinyinCodeTable
{
public:
    explicit PinyinCodeTable(SocketConnection &connection); // throws DataError
    QString codeOf(const QString &name) const;

private:
    QHash<QString, QString> m_codes;
};

} // namespace qwn
