/*
 * Fills first-level category boxes and, once a pair is linked, refills the second box whenever the
 * first one's text changes. refill finds the chosen name's code in m_codes, which only
 * addCategories fills, so categories must be added before a choice is made.
 */
#include "purchasing/CategoryCascade.h"

#include "common/LookupLists.h"
#include "common/widgets/FormKit.h"

#include <QComboBox>

namespace qwn {

namespace {

const QString kAllCategories = QStringLiteral("全部");

} // namespace

void CategoryCascade::addCategories(const QList<LookupEntry> &categories, const QList<QComboBox *> &firstBoxes)
{
    for (const LookupEntry &category : categories) {
        const QString name = category.name.trimmed();
        for (QComboBox *box : firstBoxes)
            box->addItem(name);
        // A repeated name keeps the code of its last occurrence, since insert overwrites.
        m_codes.insert(name, category.key.trimmed());
    }
}

void CategoryCascade::link(QComboBox *first, QComboBox *second)
{
    QObject::connect(first, &QComboBox::currentTextChanged, second, [this, second](const QString &name) { refill(second, name); });
}

void CategoryCascade::refill(QComboBox *second, const QString &category)
{
    if (category == kAllCategories) {
        second->clear();
        second->addItem(kAllCategories);
        return;
    }
    QStringList names;
    if (!reportDataError(m_window, [&] { names = LookupLists::trimmedNames(LookupLists(m_connection).subcategories(m_codes.value(category))); })
        || names.isEmpty())
        return;
    second->clear();
    second->addItem(kAllCategories);
    second->addItems(names);
}

} // namespace qwn
