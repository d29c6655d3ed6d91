/*
 * An editing window for a report template: the template text and a tree of names to insert sit on
 * the left, and the prepared pages show on the right. Each edit restarts a single-shot timer, and
 * when it fires, refresh parses the text into a layout of its own and prepares it through the
 * report. The report's own layout stays as it is until save writes the file and reloads the report
 * from it. A parse or preparation error goes to the status line and leaves the last good pages on
 * view. The page spin box is 1-based, and its maximum follows the page count.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/report/Report.h"
#include "platform/report/ReportFunctionRegistry.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportTemplateParser.h"
#include "platform/services/MessageService.h"
#include "os/HeldFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>

namespace qwn {

ReportDesigner::ReportDesigner(Report *report, const QString &path, QWidget *parent)
    : QWidget(parent), m_report(report), m_path(path.isEmpty() ? report->fileName() : path)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(m_path).fileName()));

    auto *toolBar = new QToolBar(this);
    QAction *saveAction = toolBar->addAction(QStringLiteral("保存"));
    saveAction->setObjectName(QStringLiteral("save"));
    saveAction->setShortcut(QKeySequence::Save);
    connect(saveAction, &QAction::triggered, this, &ReportDesigner::save);
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(QStringLiteral(" 页: "), toolBar));
    m_page = new QSpinBox(toolBar);
    m_page->setObjectName(QStringLiteral("page"));
    m_page->setMinimum(1);
    toolBar->addWidget(m_page);
    m_pageCount = new QLabel(toolBar);
    toolBar->addWidget(m_pageCount);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("templateText"));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setFamilies({mono.family(), QStringLiteral("Noto Sans Mono CJK SC")});
    m_editor->setFont(mono);
    QFile file(m_path);
    // If the file cannot be opened, the editor starts empty, and the first refresh reports what
    // that empty text yields.
    if (HeldFiles::open(file, QIODevice::ReadOnly))
        m_editor->setPlainText(QString::fromUtf8(file.readAll()));

    m_lists = new QTreeWidget(this);
    m_lists->setObjectName(QStringLiteral("functions"));
    m_lists->setHeaderLabel(QStringLiteral("函数与变量 (双击插入)"));
    fillLists();
    connect(m_lists, &QTreeWidget::itemDoubleClicked, this, &ReportDesigner::insertFromList);

    // Has no parent here; the scroll area takes it over through setWidget.
    m_view = new ReportPageView;
    m_view->setZoom(0.75);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_view);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *left = new QSplitter(Qt::Vertical, this);
    left->addWidget(m_editor);
    left->addWidget(m_lists);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 1);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);

    // The pages follow the text a moment after typing stops, not on every key.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(400);
    connect(m_refreshTimer, &QTimer::timeout, this, &ReportDesigner::refresh);
    // qOverload<> picks the start() that takes no argument, so every keystroke restarts the 400 ms
    // count and refresh runs only once typing pauses.
    connect(m_editor, &QPlainTextEdit::textChanged, m_refreshTimer, qOverload<>(&QTimer::start));
    // The spin box counts from 1, the view from 0.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) { m_view->setPage(page - 1); });
    resize(1200, 800);
    // Shows the pages of the loaded text at once rather than after the first edit.
    refresh();
}

QString ReportDesigner::status() const
{
    return m_status->text();
}

void ReportDesigner::fillLists()
{
    QMap<QString, QTreeWidgetItem *> categories;
    for (const ReportFunction &function : ReportFunctionRegistry::instance().functions()) {
        // The reference into the map lets the first function of a category create its node;
        // categories appear in the tree in the order the registry first names them.
        QTreeWidgetItem *&category = categories[function.category];
        if (!category) {
            category = new QTreeWidgetItem(m_lists, {function.category});
            category->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(category, {function.description});
        // The text to insert is kept under UserRole; category nodes carry none.
        item->setData(0, Qt::UserRole, QString(function.name + QStringLiteral("()")));
    }
    auto *engine = new QTreeWidgetItem(m_lists, {QStringLiteral("页码与日期")});
    // These names are answered by the engine itself and not by the report's variables.
    for (const QString &name : {QStringLiteral("PAGE#"), QStringLiteral("TOTALPAGES"), QStringLiteral("DATE"), QStringLiteral("TIME")}) {
        auto *item = new QTreeWidgetItem(engine, {name});
        item->setData(0, Qt::UserRole, name);
    }
    const QStringList variables = m_report->variableNames();
    if (!variables.isEmpty()) {
        auto *category = new QTreeWidgetItem(m_lists, {QStringLiteral("变量")});
        category->setExpanded(true);
        for (const QString &name : variables) {
            auto *item = new QTreeWidgetItem(category, {name});
            item->setData(0, Qt::UserRole, name);
        }
    }
}

void ReportDesigner::insertFromList(QTreeWidgetItem *item)
{
    const QString text = item->data(0, Qt::UserRole).toString();
    // A category node has no text to insert, so double-clicking it does nothing.
    if (text.isEmpty())
        return;
    // Inserted in brackets, as an expression stands in the template text.
    m_editor->insertPlainText(QLatin1Char('[') + text + QLatin1Char(']'));
    m_editor->setFocus();
}

void ReportDesigner::refresh()
{
    // Stops a pending timer so that a direct call, such as the one from the constructor, does not
    // run a second time.
    m_refreshTimer->stop();
    // The report keeps the layout it holds until the text is saved.
    ReportLayout layout;
    ReportResult result = ReportTemplateParser::parse(m_editor->toPlainText(), &layout);
    PreparedReport prepared;
    if (result)
        result = m_report->prepareLayout(layout, &prepared);
    if (!result) {
        m_status->setText(result.error());
        return;
    }
    const int pages = int(prepared.pages.size());
    m_view->setReport(prepared);
    // Kept at least 1 to match the minimum, so a report of zero pages still leaves a valid range.
    m_page->setMaximum(std::max(1, pages));
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(pages));
    m_view->setPage(m_page->value() - 1);
    m_status->setText(QStringLiteral("共 %1 页").arg(pages));
}

bool ReportDesigner::save()
{
    // Creates the folder first so that a template under a new path can be written.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Written whole beside the template and put in its place through HeldFiles: the template may
    // be any file a user picked, and a database file the server holds is left as it was.
    QString why;
    if (!HeldFiles::writeFile(m_path, m_editor->toPlainText().toUtf8(), &why)) {
        // errno is read right after the failed write, before later calls can change it; EBUSY
        // marks a file the server holds, which also gets a dialog.
        const bool held = errno == EBUSY;
        m_status->setText(QStringLiteral("保存 %1 失败: %2").arg(QDir::toNativeSeparators(m_path), why));
        if (held)
            MessageService::error(HeldFiles::pickedFileText(m_path), QStringLiteral("错误"), this);
        return false;
    }
    // Reloading makes the report take the saved layout; save still returns true when the template
    // has errors, since the file itself was written.
    const ReportResult loaded = m_report->loadFromFile(m_path, Report::MissingTemplate::Fail);
    m_status->setText(loaded ? QStringLiteral("已保存 %1").arg(QDir::toNativeSeparators(m_path))
                             : QStringLiteral("已保存, 但模板有误: %1").arg(loaded.error()));
    return true;
}

} // namespace qwn
