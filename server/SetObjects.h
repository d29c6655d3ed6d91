#pragma once

#include <QByteArray>
#include <QSet>

namespace qwn {

// The tables, views and indexes that the schema scripts create, by their lower-case names: the
// template every set starts from and the structure upgrade, which is made from the same scripts.
// They belong to the set; the build reads them from the scripts.
const QSet<QByteArray> &setObjectNames();

} // namespace qwn
