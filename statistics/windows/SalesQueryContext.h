#pragma once

#include "common/widgets/WindowContext.h"
#include "statistics/FilterLists.h"

#include <QList>
#include <QPair>

#include <functional>

class QCheckBox;
class QComboBox;
class QWidget;

namespace qwn {

// What the tabs of the sales query share: the window they stand in (the owner of their messages
// and dialogs) with its context and variant, the filter bar above the tabs, the category and kind
// boxes of every tab with the categories and pay ways read when the window shows, and the one sort
// direction of the split-pack grids' title buttons.
struct SalesQueryContext
{
    QWidget *owner = nullptr;
    WindowContext context;
    bool cashierOnly = false;
    QComboBox *writeOff = nullptr;
    QCheckBox *allTime = nullptr;
    statisticsparts::Categories categories;
    QList<QPair<QComboBox *, QComboBox *>> categoryBoxes; // each first-level box with its second-level box
    QList<QComboBox *> kindBoxes;
    statisticsparts::PayWays payWays;
    bool requeryAscending = false; // flipped by each title click of either split-pack grid
    std::function<void()> updateExportNames;
};

} // namespace qwn
