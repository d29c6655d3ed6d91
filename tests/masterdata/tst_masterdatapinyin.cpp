/*
 * Hands the pinyin-search test base one entry per search box. Each entry holds a label, a flag, a
 * result column and a function that builds that box's SQL from the typed code and a like prefix.
 * The entries cover the drug, stock and finder pickers, the drug dictionary, members, suppliers,
 * split-pack units and the insurance catalogue. The class adds no test slots of its own;
 * PinyinBoxTest is given the list only through the boxes() override.
 */
#include "masterdata/DrugDictionary.h"
#include "masterdata/DrugPartUnits.h"
#include "masterdata/InsuranceCatalogue.h"
#include "masterdata/MemberList.h"
#include "masterdata/PickerSearchType.h"
#include "masterdata/PickerSql.h"
#include "masterdata/SupplierList.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/PinyinBoxTest.h"

#include <QTest>

using namespace qwn;

// The pinyin boxes of the drug and stock pickers (the tills' batch picker and the purchase plans
// take their condition too), the drug dictionary, the member and supplier lists, the split-pack
// units and the insurance catalogue.
class TestMasterdataPinyin : public test::PinyinBoxTest
{
    Q_OBJECT

    QList<Box> boxes() const override
    {
        // Shares one SearchPinyin condition among the three picker entries. The entries capture it
        // by copy because they outlive this call.
        const auto picked = [](const QString &typed, const QString &likePrefix) {
            return pickerSearchCondition(SearchPinyin, typed, likePrefix);
        };
        // The flag is true for exactly the entries whose builder uses likePrefix. The last two
        // ignore it, leaving their second parameter unnamed.
        return {{QStringLiteral("drug picker"), true, "DrugName",
                 [=](const QString &typed, const QString &likePrefix) { return PickerSql::drugSearch(200, picked(typed, likePrefix)); }},
                {QStringLiteral("stock picker"), true, "DrugName",
                 [=](const QString &typed, const QString &likePrefix) {
                     // The third argument is left empty.
                     return PickerSql::stockSearch(200, picked(typed, likePrefix), QString());
                 }},
                {QStringLiteral("stock finder"), true, "DrugName",
                 [=](const QString &typed, const QString &likePrefix) {
                     // The finder also takes the search type again, with 全部 (all) as its last
                     // argument.
                     return PickerSql::finderSearch(SearchPinyin, picked(typed, likePrefix), QStringLiteral("全部"));
                 }},
                {QStringLiteral("drug dictionary"), true, "DrugName",
                 [](const QString &typed, const QString &likePrefix) {
                     // Unlike the picker builders, the dictionary takes likePrefix before typed.
                     return DrugDictionary::pinyinStatement(DrugApproval::All, likePrefix, typed);
                 }},
                {QStringLiteral("members"), true, "Name",
                 [](const QString &typed, const QString &likePrefix) {
                     // Members are searched by pinyin code, again with likePrefix before typed.
                     return MemberList::searchStatement(MemberSearch::PinyinCode, likePrefix, typed);
                 }},
                {QStringLiteral("suppliers"), true, "Name",
                 [](const QString &typed, const QString &likePrefix) { return SupplierList::searchStatement(likePrefix, typed); }},
                {QStringLiteral("split-pack units"), false, "DrugName",
                 [](const QString &typed, const QString &) { return DrugPartUnits::searchStatement(DrugPartUnits::Search::Pinyin, typed); }},
                {QStringLiteral("insurance catalogue"), false, "zwm",
                 [](const QString &typed, const QString &) { return InsuranceCatalogue::byPinyin(typed); }}};
    }
};

QWN_TEST_GUILESS_MAIN(TestMasterdataPinyin)
#include "tst_masterdatapinyin.moc"
