#pragma once

#include "data/Sql.h"
#include "tests/support/AccountSetFixture.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace qwn::test {

// The cases of the search boxes of a subsystem, against a shop that holds three of everything a
// box searches, alike but for how their texts begin:
//
//   text   pinyin code
//   %9甲    %BF     (begins with LIKE's "any run of characters")
//   _9乙    _XH     (begins with LIKE's "any one character")
//   A9丙    AMXL
//
// The first drug's number, name, approval number and maker, the first member's card, number and
// name, the first supplier's name and the first batch's records (its stock-in, sale, return,
// out-stock, transfer, loss, price change, count and payable lines, prescription and supplier
// review, each with its texts) are all "%9甲", and so on. Every box reads what is typed as
// characters: "%" finds the first alone, "_" and "_9" the second, where a pattern would find all
// three; in a pinyin box the workstation's LIKE prefix "%" still lets a code match anywhere. The
// records are dated 2026-01-02. A test derives from it and names its boxes.
class SearchBoxTest : public QObject
{
    Q_OBJECT

protected:
    struct PinyinBox
    {
        QString name;
        bool takesPrefix;  // the workstation's LIKE prefix goes before the code
        const char *found; // the column of the names in the rows the statement lists
        std::function<Sql(const QString &typed, const QString &likePrefix)> statement;
    };
    struct TypedBox
    {
        QString name;
        const char *found; // a text column of the rows the statement lists (a row's texts are alike)
        std::function<Sql(const QString &typed)> statement;
    };
    virtual QList<PinyinBox> pinyinBoxes() const { return {}; }
    // The boxes of numbers, names, cards, codes and remarks.
    virtual QList<TypedBox> typedBoxes() const { return {}; }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pinyinBoxesReadTypedCharacters_data();
    void pinyinBoxesReadTypedCharacters();
    void typedBoxesReadTypedCharacters_data();
    void typedBoxesReadTypedCharacters();

private:
    QStringList found(const Sql &statement, const char *column) const;

    std::unique_ptr<AccountSetFixture> m_shop;
};

} // namespace qwn::test
