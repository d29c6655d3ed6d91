/*
 * Holds a layout, its file name, the data sources and the variables, all names in lower case.
 * Loading parses into a local layout and takes it only on success, so a failed load leaves the
 * earlier one. prepare builds the pages with ReportBuilder and keeps them only when it succeeds;
 * PDF, printing and both previews prepare first, then hand m_prepared on. The direct print handler
 * is one function static shared by every report.
 */
#include "platform/report/Report.h"

#include "os/AppPath.h"
#include "platform/report/ReportBuilder.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplateParser.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>

namespace qwn {

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report() = default;

QString Report::templatePath(const QString &name)
{
    return appPath() + QStringLiteral("Reports/") + name;
}

bool Report::templateExists(const QString &name)
{
    return QFileInfo(templatePath(name)).isFile();
}

ReportResult Report::loadTemplate(const QString &name, MissingTemplate whenMissing)
{
    return loadFromFile(templatePath(name), whenMissing);
}

ReportResult Report::loadFromFile(const QString &path, MissingTemplate whenMissing)
{
    if (!QFileInfo(path).isFile()) {
        // Nothing changes: the layout and file name held so far stay.
        if (whenMissing == MissingTemplate::KeepLayout)
            return ReportResult::success();
        return ReportResult::failure(QStringLiteral("找不到报表模板文件 %1").arg(QDir::toNativeSeparators(path)));
    }
    ReportLayout layout;
    const ReportResult result = ReportTemplateParser::parseFile(path, &layout);
    // The parser's message goes back unchanged; the layout held is untouched.
    if (!result)
        return result;
    m_layout = layout;
    m_fileName = path;
    return result;
}

ReportResult Report::loadFromText(const QString &text)
{
    ReportLayout layout;
    const ReportResult result = ReportTemplateParser::parse(text, &layout);
    if (!result)
        return ReportResult::failure(QStringLiteral("报表格式有误, %1").arg(result.error()));
    m_layout = layout;
    // With no file name, decorated uses the generic prefix.
    m_fileName.clear();
    return result;
}

void Report::setDataSource(const QString &name, ReportDataSource *source)
{
    // Lower-case keys make lookups case-blind; the report does not own the sources.
    m_sources.insert(name.toLower(), source);
}

void Report::removeDataSource(const QString &name)
{
    m_sources.remove(name.toLower());
}

void Report::setVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name.toLower(), value);
    // The value and the name as given are keyed alike: setting "Total" and then "TOTAL" leaves one
    // variable, listed as "TOTAL".
    m_variableNames.insert(name.toLower(), name);
}

QVariant Report::variable(const QString &name) const
{
    return m_variables.value(name.toLower());
}

QStringList Report::variableNames() const
{
    QStringList names = m_variableNames.values();
    names.sort();
    return names;
}

void Report::clearVariables()
{
    m_variables.clear();
    m_variableNames.clear();
}

ReportResult Report::setObjectText(const QString &objectName, const QString &text)
{
    ReportObject *object = m_layout.findObject(objectName);
    // A missing object, or one that is not text, is a failure.
    if (!object || object->kind != ReportObject::Kind::Text)
        return ReportResult::failure(decorated(QStringLiteral("没有文本对象 %1").arg(objectName)));
    ReportText parsed;
    QString message;
    // The text is parsed before it is stored, so a bad text leaves the object as it was.
    if (!ReportText::parse(text, &parsed, &message))
        return ReportResult::failure(decorated(QStringLiteral("文本对象 %1: %2").arg(objectName, message)));
    object->text = parsed;
    return ReportResult::success();
}

QString Report::decorated(const QString &message) const
{
    if (m_fileName.isEmpty())
        return QStringLiteral("报表有误, %1").arg(message);
    return QStringLiteral("报表模板 %1 有误, %2").arg(QFileInfo(m_fileName).fileName(), message);
}

ReportResult Report::prepare()
{
    PreparedReport prepared;
    const ReportResult result = prepareLayout(m_layout, &prepared);
    // A failed build keeps the pages prepared last.
    if (result)
        m_prepared = prepared;
    return result;
}

ReportResult Report::prepareLayout(const ReportLayout &layout, PreparedReport *out) const
{
    const ReportResult result = ReportBuilder(layout, m_sources, m_variables).build(out);
    if (!result)
        return ReportResult::failure(decorated(result.error()));
    return result;
}

ReportResult Report::exportPdf(const QString &path)
{
    const ReportResult prepared = prepare();
    if (!prepared)
        return prepared;
    return ReportPainter::exportPdf(m_prepared, path);
}

namespace {

Report::DirectPrintHandler &directPrintHandler()
{
    // A function static, so one handler serves every Report in the program.
    static Report::DirectPrintHandler handler;
    return handler;
}

} // namespace

void Report::setDirectPrintHandler(DirectPrintHandler handler)
{
    directPrintHandler() = std::move(handler);
}

ReportResult Report::printDirect()
{
    // With a handler set, the pages go to it and no printer is looked up.
    if (directPrintHandler()) {
        const ReportResult prepared = prepare();
        return prepared ? directPrintHandler()(m_prepared) : prepared;
    }
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull())
        return ReportResult::failure(QStringLiteral("没有可用的打印机"));
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    return print(printer);
}

ReportResult Report::print(QPrinter &printer)
{
    const ReportResult prepared = prepare();
    if (!prepared)
        return prepared;
    return ReportPainter::print(m_prepared, printer);
}

ReportPreview *Report::createPreview(QWidget *parent)
{
    // Shows m_prepared as it stands; nothing is prepared here.
    return new ReportPreview(m_prepared, parent);
}

ReportResult Report::previewModal(QWidget *parent)
{
    const ReportResult prepared = prepare();
    if (!prepared)
        return prepared;
    QDialog dialog(parent);
    dialog.setWindowTitle(m_prepared.title.isEmpty() ? QStringLiteral("打印预览") : m_prepared.title);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    ReportPreview *preview = createPreview(&dialog);
    layout->addWidget(preview);
    connect(preview, &ReportPreview::closeRequested, &dialog, &QDialog::accept);
    dialog.resize(900, 700);
    // Blocks until the dialog closes; the preview is its child and is destroyed with it, and
    // prepare's result is returned whatever way it closed.
    dialog.exec();
    return prepared;
}

ReportResult Report::previewInMdiArea(QMdiArea *area)
{
    const ReportResult prepared = prepare();
    if (!prepared)
        return prepared;
    // Created without a parent; addSubWindow takes it, and WA_DeleteOnClose frees window and
    // preview on close.
    ReportPreview *preview = createPreview(nullptr);
    QMdiSubWindow *window = area->addSubWindow(preview);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(m_prepared.title.isEmpty() ? QStringLiteral("打印预览") : m_prepared.title);
    connect(preview, &ReportPreview::closeRequested, window, &QMdiSubWindow::close);
    // Returns at once; the preview stays open in the area.
    window->showMaximized();
    return prepared;
}

} // namespace qwn
