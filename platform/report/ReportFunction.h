#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace qwn {

// A function that templates may call: its arguments arrive evaluated. The description is the
// line the designer lists under the category, "NAME(<arguments>)/what it does".
struct ReportFunction
{
    QString name;
    QString category;
    QString description;
    // Empty for the functions the engine evaluates itself (sums, counts, IF).
    std::function<QVariant(const QVariantList &)> call;
};

} // namespace qwn
