#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace qwn {

class Report;
class ReportPageView;

// The template editor: the text of a template on the left, its pages as the report's data and
// variables fill them on the right, kept up to date while the text is edited; the functions and
// variables a template may use are listed for inserting. Saving writes the file and hands the
// layout to the report.
class ReportDesigner : public QWidget
{
    Q_OBJECT
public:
    // Opens on the report's template file (the one it loaded last), or on path when given.
    explicit ReportDesigner(Report *report, const QString &path = QString(), QWidget *parent = nullptr);

    QString path() const { return m_path; }
    QPlainTextEdit *editor() const { return m_editor; }
    ReportPageView *pageView() const { return m_view; }
    QString status() const;

public Q_SLOTS:
    // Prepares the edited text into the page view; a fault shows in the status line.
    void refresh();
    bool save();

private Q_SLOTS:
    void insertFromList(QTreeWidgetItem *item);

private:
    void fillLists();

    Report *m_report;
    QString m_path;
    QPlainTextEdit *m_editor = nullptr;
    ReportPageView *m_view = nullptr;
    QSpinBox *m_page = nullptr;
    QLabel *m_pageCount = nullptr;
    QLabel *m_status = nullptr;
    QTreeWidget *m_lists = nullptr;
    QTimer *m_refreshTimer = nullptr;
};

} // namespace qwn
