#pragma once

class QWidget;

namespace qwn {

class DataGrid;
struct LoginState;

// Saves every row of a list to a file the user names, for administrators only: anybody else is
// told the right is missing and nothing is saved. The rows are unselected again afterwards.
void exportAllRowsForAdmin(DataGrid *grid, const LoginState &login, QWidget *parent);

} // namespace qwn
