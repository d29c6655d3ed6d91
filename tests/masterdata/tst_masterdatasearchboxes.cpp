/*
 * Feeds the search-box test base two lists of statement builders. pinyinBoxes gives each box's SQL
 * from a typed pinyin code and a like prefix. typedBoxes gives the number, name, card and
 * approval-number boxes their SQL from the typed text alone. The drug-list condition entries go
 * through dictionaryConditions, which fills one field of DrugListConditions and turns its filter
 * into the dictionary statement. The class adds no test slots; SearchBoxTest is given both lists
 * only through the two overrides.
 */
#include "masterdata/DrugDictionary.h"
#include "masterdata/DrugPartUnits.h"
#include "masterdata/InsuranceCatalogue.h"
#include "masterdata/MemberList.h"
#include "masterdata/PickerSearchType.h"
#include "masterdata/PickerSql.h"
#include "masterdata/SupplierList.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/SearchBoxTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Exactly one of name or passNo is given per entry and the other is left empty, so each typed box
// checks that one condition alone, over all approvals.
Sql dictionaryConditions(const QString &name, const QString &passNo)
{
    DrugListConditions conditions;
    conditions.name = name;
    conditions.passNo = passNo;
    return DrugDictionary::conditionsStatement(DrugApproval::All, conditions.filter());
}

} // namespace

// The search boxes of the drug and stock pickers (the tills' batch picker and the purchase plans
// take their condition too), the drug dictionary, the member and supplier lists, the split-pack
// units and the insurance catalogue.
class TestMasterdataSearchBoxes : public test::SearchBoxTest
{
    Q_OBJECT

    QList<PinyinBox> pinyinBoxes() const override
    {
        // Captured by copy in the entries below, because the returned list outlives this local.
        const auto picked = [](const QString &typed, const QString &likePrefix) {
            return pickerSearchCondition(SearchPinyin, typed, likePrefix);
        };
        // The flag is true exactly for entries that pass likePrefix on; split-pack units and the
        // insurance catalogue ignore it.
        return {{QStringLiteral("drug picker"), true, "DrugName",
                 [=](const QString &typed, const QString &likePrefix) { return PickerSql::drugSearch(200, picked(typed, likePrefix)); }},
                {QStringLiteral("stock picker"), true, "DrugName",
                 [=](const QString &typed, const QString &likePrefix) {
                     // The stock picker takes an empty third argument here.
                     return PickerSql::stockSearch(200, picked(typed, likePrefix), QString());
                 }},
                {QStringLiteral("stock finder"), true, "DrugName",
                 [=](const QString &typed, const QString &likePrefix) {
                     // 全部 (all) is the finder's last argument.
                     return PickerSql::finderSearch(SearchPinyin, picked(typed, likePrefix), QStringLiteral("全部"));
                 }},
                {QStringLiteral("drug dictionary"), true, "DrugName",
                 [](const QString &typed, const QString &likePrefix) {
                     // The dictionary and member builders take likePrefix before typed, the
                     // reverse of pickerSearchCondition.
                     return DrugDictionary::pinyinStatement(DrugApproval::All, likePrefix, typed);
                 }},
                {QStringLiteral("members"), true, "Name",
                 [](const QString &typed, const QString &likePrefix) {
                     return MemberList::searchStatement(MemberSearch::PinyinCode, likePrefix, typed);
                 }},
                {QStringLiteral("suppliers"), true, "Name",
                 [](const QString &typed, const QString &likePrefix) { return SupplierList::searchStatement(likePrefix, typed); }},
                {QStringLiteral("split-pack units"), false, "DrugName",
                 [](const QString &typed, const QString &) { return DrugPartUnits::searchStatement(DrugPartUnits::Search::Pinyin, typed); }},
                {QStringLiteral("insurance catalogue"), false, "zwm",
                 [](const QString &typed, const QString &) { return InsuranceCatalogue::byPinyin(typed); }}};
    }

    // These entries carry no flag and no like prefix. Where pickerSearchCondition is used it gets
    // an empty likePrefix.
    QList<TypedBox> typedBoxes() const override
    {
        // Searches the drug picker by number, reading the DrugNo column.
        return {{QStringLiteral("drug picker, number"), "DrugNo",
                 [](const QString &typed) { return PickerSql::drugSearch(200, pickerSearchCondition(SearchDrugNo, typed, QString())); }},
                {QStringLiteral("stock picker, name"), "DrugName",
                 [](const QString &typed) {
                     return PickerSql::stockSearch(200, pickerSearchCondition(SearchDrugName, typed, QString()), QString());
                 }},
                {QStringLiteral("stock finder, name button"), "DrugName", [](const QString &typed) { return PickerSql::finderByName(typed); }},
                {QStringLiteral("drug dictionary, number or bar code"), "DrugNo",
                 [](const QString &typed) { return DrugDictionary::numberStatement(DrugApproval::All, typed); }},
                {QStringLiteral("drug dictionary, name"), "DrugName",
                 [](const QString &typed) { return DrugDictionary::nameStatement(DrugApproval::Signed, typed); }},
                {QStringLiteral("drug list conditions, name"), "DrugName",
                 [](const QString &typed) { return dictionaryConditions(typed, QString()); }},
                {QStringLiteral("drug list conditions, approval number"), "PassNo",
                 [](const QString &typed) { return dictionaryConditions(QString(), typed); }},
                {QStringLiteral("members, card"), "InsureID",
                 [](const QString &typed) { return MemberList::searchStatement(MemberSearch::CardNumber, QString(), typed); }},
                {QStringLiteral("members, number"), "CarID",
                 [](const QString &typed) { return MemberList::searchStatement(MemberSearch::Number, QString(), typed); }},
                {QStringLiteral("members, name"), "Name",
                 [](const QString &typed) { return MemberList::searchStatement(MemberSearch::Name, QString(), typed); }},
                {QStringLiteral("split-pack units, name"), "DrugName",
                 [](const QString &typed) { return DrugPartUnits::searchStatement(DrugPartUnits::Search::Name, typed); }},
                {QStringLiteral("insurance catalogue, name or maker"), "zwm", [](const QString &typed) { return InsuranceCatalogue::byName(typed); }}};
    }
};

QWN_TEST_GUILESS_MAIN(TestMasterdataSearchBoxes)
#include "tst_masterdatasearchboxes.moc"
