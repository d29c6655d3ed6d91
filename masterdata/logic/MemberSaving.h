#pragma once

#include "data/Sql.h"
#include "masterdata/MemberRecord.h"

#include <QString>

#include <optional>

namespace qwn {

class SocketConnection;

// The member row the editor changes, as the list held it when the editor was filled.
struct StoredMember
{
    std::optional<qint64> id; // none when the row carries no key
    QString insureId;
    QString name;
};

// Why a member was not saved, and the column whose box takes the focus; nothing is written then.
struct MemberRefusal
{
    enum Kind { None, PinyinEmpty, NameEmpty, CardEmpty, NotANumber, DiscountRange, CardTaken };
    Kind kind = None;
    QString column;

    QString message() const;
};

// Saving a member from the editor. A change leaves the balances (receivable, payable and
// consumption) to the postings that keep them, so a sale booked while the editor was open stays.
class MemberSaving
{
public:
    explicit MemberSaving(SocketConnection &connection) : m_connection(connection) {}

    // The pinyin code as it is saved: trimmed, its first 20 characters, trimmed again.
    static QString cutPinyinCode(const QString &code);
    // The points of a consumption and count: the whole part of their quotient; nothing when a
    // text is no number (the count no whole number) or the count is 0.
    static std::optional<qint64> points(const QString &consume, const QString &count);
    // A typed whole number (blanks around allowed); false for anything else.
    static bool readWhole(const QString &text, qint64 *value);
    // The discount a card type gives: its rate, or "100" for a type with the member price or a
    // name no type has. Throws DataError.
    QString cardTypeRate(const QString &typeName);

    // A new member: its receivable and consumption start at 0, and so do its points. The record
    // gets what was saved. Throws DataError when the server refuses, and then nothing is written.
    MemberRefusal add(MemberRecord &record);
    // A changed card number is tested against the other members.
    MemberRefusal change(const MemberRecord &record, const StoredMember &stored);

    static Sql insertStatement(const MemberRecord &record);
    static Sql updateStatement(const MemberRecord &record, const StoredMember &stored);

private:
    enum class Mode { Add, Change };
    static MemberRefusal check(const MemberRecord &record, Mode mode);
    bool cardTaken(const QString &card, const std::optional<qint64> &exceptId);

    SocketConnection &m_connection;
};

} // namespace qwn
