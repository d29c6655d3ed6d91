#pragma once

#include "app/admin/NoticeBoard.h"
#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"

#include <QDate>

class QAction;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The bulletin board: dated notices that every user reads and adds, and only administrators
// change or delete. Notices of the day the window was opened are drawn red.
class TfrmGongGao : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmGongGao(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmGongGao() override;

    DataGrid *grid() const { return m_grid; }
    ClientDataSet *list() const { return m_data; }
    QDate today() const { return m_today; }

    void showCurrentNotice();
    void addNotice();
    void changeNotice();
    void deleteNotice();
    void goToToday();

public Q_SLOTS:
    // Empties subject and content, reloads, and moves to the first notice of the server's date.
    // The menu command calls it by name on an open board.
    void LoadNotices();

private:
    QWidget *buildEditor(QWidget *parent);
    void buildGrid(QWidget *parent);
    void clearTexts();

    WindowContext m_context;
    ClientDataSet *m_data;
    NoticeBoard m_board;
    QDate m_today; // the server's date when the window was made
    QLineEdit *m_subject = nullptr;
    QDateEdit *m_date = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace qwn
