#pragma once

#include <QString>

namespace qwn {

// What the till's cash panel asks of the till: the customer display and whether the bill is a
// member's.
class TillCashHost
{
public:
    virtual void display(char kind, const QString &value) = 0;
    // The customer box names a member (neither the walk-in customer nor empty).
    virtual bool memberChosen() const = 0;

protected:
    ~TillCashHost() = default;
};

} // namespace qwn
