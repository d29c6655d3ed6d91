/*
 * Pairs a CASE with its END and back by counting CASE and END words as openings and closings, only
 * at the starting token's parenthesis depth.
 */
#include "server/sql/TsqlTokenWalk.h"

namespace qwn::tsql {

int TokenWalk::caseEnd(int i) const
{
    int open = 0;
    for (int k = i; valid(k); k = next(k)) {
        if (t.at(k).depth != t.at(i).depth)
            continue;
        open += t.at(k).isWord(QLatin1StringView("case")) ? 1 : t.at(k).isWord(QLatin1StringView("end")) ? -1 : 0;
        // When the token at i is neither CASE nor END, open stays 0 and i itself is returned.
        if (open == 0)
            return k;
    }
    return -1;
}

int TokenWalk::caseStart(int i) const
{
    int open = 0;
    for (int k = i; valid(k); k = prev(k)) {
        if (t.at(k).depth != t.at(i).depth)
            continue;
        open += t.at(k).isWord(QLatin1StringView("end")) ? 1 : t.at(k).isWord(QLatin1StringView("case")) ? -1 : 0;
        if (open == 0)
            return k;
    }
    return -1;
}

} // namespace qwn::tsql
