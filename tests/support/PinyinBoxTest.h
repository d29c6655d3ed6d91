#pragma once

#include "data/Sql.h"
#include "tests/support/AccountSetFixture.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace qwn::test {

// The cases of the pinyin boxes of a subsystem, against a shop whose drugs (each with a batch of 5
// in stock, approved, in use), members, suppliers and insurance catalogue entries are three alike
// named and coded:
//
//   name   pinyin code
//   百分    %BF     (begins with LIKE's "any run of characters")
//   下划    _XH     (begins with LIKE's "any one character")
//   阿莫    AMXL
//
// A pinyin box reads what is typed as characters: "%" finds 百分 alone and "_" 下划 alone, where a
// pattern would find all three; the workstation's LIKE prefix "%" still lets a code match anywhere.
// A test derives from it and names its boxes.
class PinyinBoxTest : public QObject
{
    Q_OBJECT

protected:
    struct Box
    {
        QString name;
        bool takesPrefix;  // the workstation's LIKE prefix goes before the code
        const char *found; // the column of the names in the rows the statement lists
        std::function<Sql(const QString &typed, const QString &likePrefix)> statement;
    };
    virtual QList<Box> boxes() const = 0;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pinyinBoxesReadTypedCharacters_data();
    void pinyinBoxesReadTypedCharacters();

private:
    std::unique_ptr<AccountSetFixture> m_shop;
};

} // namespace qwn::test
