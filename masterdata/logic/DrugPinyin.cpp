#include "masterdata/DrugPinyin.h"

#include "common/GbText.h"
#include "common/Pinyin.h"
#include "data/SocketConnection.h"

#include <QHash>
#include <QStringList>

namespace qwn {

namespace {

// One character of the name: its text (a surrogate pair stays whole) and whether its GBK bytes
// both reach 0xA0, which makes it a character to look up.
struct NameCharacter
{
    QString text;
    bool lookedUp = false;
};

QList<NameCharacter> splitName(const QString &name)
{
    QList<NameCharacter> characters;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const qsizetype length = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        NameCharacter character{name.mid(i, length)};
        const QByteArray bytes = toGb18030(character.text);
        character.lookedUp = bytes.size() == 2 && quint8(bytes.at(0)) >= 0xA0 && quint8(bytes.at(1)) >= 0xA0;
        characters << character;
        i += length - 1;
    }
    return characters;
}

// The first zjm of every character in the rows (hanzi, zjm), in the order the table returns them.
QHash<QString, QString> firstCodes(const ResultSet &rows)
{
    QHash<QString, QString> codes;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString hanzi = rows.value(row, 0).toString().trimmed();
        if (!codes.contains(hanzi))
            codes.insert(hanzi, rows.value(row, 1).toString().trimmed());
    }
    return codes;
}

QHash<QString, QString> lookUpCodes(SocketConnection &connection, const QList<NameCharacter> &characters)
{
    QList<Sql> literals;
    for (const NameCharacter &character : characters) {
        if (character.lookedUp && !literals.contains(Sql::text(character.text)))
            literals << Sql::text(character.text);
    }
    if (literals.isEmpty())
        return {};
    return firstCodes(connection.query(QStringLiteral("CommandQuery"), Sql("select hanzi, zjm from hz_pym where hanzi in (")
                                                                           + Sql::join(literals, ",") + ")"));
}

QString codeFrom(const QList<NameCharacter> &characters, const QHash<QString, QString> &codes)
{
    QString code;
    for (const NameCharacter &character : characters) {
        if (!character.lookedUp)
            code += character.text;
        else if (const auto found = codes.constFind(character.text); found != codes.cend())
            code += found.value();
        else
            code += pinyinInitials(character.text); // the first-level letter, or nothing
    }
    return code;
}

} // namespace

QString DrugNameToPyCode(SocketConnection &connection, const QString &name)
{
    const QList<NameCharacter> characters = splitName(name);
    return codeFrom(characters, lookUpCodes(connection, characters));
}

PinyinCodeTable::PinyinCodeTable(SocketConnection &connection)
    : m_codes(firstCodes(connection.query(QStringLiteral("CommandQuery"), "select hanzi, zjm from hz_pym")))
{
}

QString PinyinCodeTable::codeOf(const QString &name) const
{
    return codeFrom(splitName(name), m_codes);
}

} // namespace qwn
