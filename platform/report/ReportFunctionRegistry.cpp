/*
 * Keeps the program-wide list of template functions in a single function-local static, filled with
 * the engine's own functions on first use. add replaces an entry whose name matches without regard
 * to case, and otherwise appends. find returns a pointer into the list itself, so a later add can
 * overwrite or move the entry it points to.
 */
#include "platform/report/ReportFunctionRegistry.h"

#include "platform/report/ReportValue.h"

namespace qwn {

ReportFunctionRegistry &ReportFunctionRegistry::instance()
{
    // C++ initializes a function-local static once, on the first call, even when threads race to
    // it.
    static ReportFunctionRegistry registry;
    return registry;
}

ReportFunctionRegistry::ReportFunctionRegistry()
{
    // IF, SUM and COUNT carry no call because evaluate handles them itself; here they only supply
    // their listings.
    m_functions = {
        {QStringLiteral("TRIM"), QStringLiteral("字符串"), QStringLiteral("TRIM(<String>)/去掉字符串前后的空格."),
         [](const QVariantList &arguments) -> QVariant {
             // value(0) gives an invalid QVariant when the call has no argument, instead of
             // indexing out of range.
             return ReportValue::toText(arguments.value(0)).trimmed();
         }},
        {QStringLiteral("IF"), QStringLiteral("其它"), QStringLiteral("IF(<条件>, <值1>, <值2>)/条件成立时取值1, 否则取值2."), {}},
        {QStringLiteral("SUM"), QStringLiteral("统计"), QStringLiteral("SUM(<表达式>)/分组尾中为本组之和, 其它位置为至今全部记录之和."), {}},
        {QStringLiteral("COUNT"), QStringLiteral("统计"), QStringLiteral("COUNT()/分组尾中为本组记录数, 其它位置为至今全部记录数."), {}},
    };
}

void ReportFunctionRegistry::add(const ReportFunction &function)
{
    for (ReportFunction &existing : m_functions) {
        if (existing.name.compare(function.name, Qt::CaseInsensitive) == 0) {
            existing = function;
            return;
        }
    }
    m_functions.append(function);
}

const ReportFunction *ReportFunctionRegistry::find(const QString &name) const
{
    for (const ReportFunction &function : m_functions) {
        if (function.name.compare(name, Qt::CaseInsensitive) == 0)
            return &function;
    }
    return nullptr;
}

// The lambda holds its own copy of the conversion, so it stays callable after this returns.
// Registering again replaces the earlier STRTORMB.
void registerAmountInWordsFunction(std::function<QString(const QString &)> amountInWords)
{
    ReportFunctionRegistry::instance().add(
        {QStringLiteral("STRTORMB"), QStringLiteral("字符串"), QStringLiteral("STRTORMB(<String>)/把数字字符转换成人民币大写."),
         [amountInWords](const QVariantList &arguments) -> QVariant {
             return amountInWords(ReportValue::toText(arguments.value(0)));
         }});
}

} // namespace qwn
