#pragma once

namespace qwn {

// The modes that menu commands hand to the windows with several modes. The main window keeps
// one instance for the run; a command stores the mode here before it creates the window, and
// the window (and the dialogs it opens) read it whenever they act.
struct WindowModes
{
    // 0 stock information, 1 cost change, 2 price change, 3 batch change, 4 change log,
    // 5 commission and rebate change, 6 single-item count
    int FChangePriceMode = 0;
    // 0 payable decrease, 1 payable increase, 2 payment, 3 query, 4 supplier payables
    int FPayableMode = 0;
    // 0 entry sheet, 1 statistics, 2 stock-taking
    int FStockTakeMode = 0;
};

} // namespace qwn
