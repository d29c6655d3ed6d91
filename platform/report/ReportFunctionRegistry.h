#pragma once

#include "platform/report/ReportFunction.h"

#include <QList>

namespace qwn {

// The functions report templates may call, shared by every report of the program. The engine's
// own functions are present from the start; the program adds its own at start-up, and a
// function registered under a name that exists replaces it.
class ReportFunctionRegistry
{
public:
    static ReportFunctionRegistry &instance();

    void add(const ReportFunction &function);
    // Names are matched without regard to case; nullptr when there is no such function.
    const ReportFunction *find(const QString &name) const;
    // In the order of registration, for the designer's list.
    QList<ReportFunction> functions() const { return m_functions; }

private:
    ReportFunctionRegistry();
    QList<ReportFunction> m_functions;
};

// The start-up hook for the amount in words: registers STRTORMB, category "字符串", which turns
// its argument (a number, or a text holding one) into text and hands it to the conversion.
void registerAmountInWordsFunction(std::function<QString(const QString &)> amountInWords);

} // namespace qwn
