#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportResult.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QMdiArea;
class QPrinter;
class QWidget;

namespace qwn {

class ReportPreview;

// The report of a printing window: it is handed datasets and variables, loads a template from
// the Reports folder beside the program, and is then previewed, printed or written as PDF.
// It keeps the layout it loaded last; until then the layout the window gave it (if any).
class Report : public QObject
{
    Q_OBJECT
public:
    // What loading does when the template file does not exist.
    enum class MissingTemplate {
        Fail,       // the load fails with a message the window shows; the print ends
        KeepLayout, // nothing happens and nothing is said; the layout held so far stays
    };

    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // AppPath + "Reports/" + name, name as "会员清单.frf".
    static QString templatePath(const QString &name);
    static bool templateExists(const QString &name);

    // A damaged template always fails with a message naming the line and the fault, and leaves
    // the layout held so far.
    ReportResult loadTemplate(const QString &name, MissingTemplate whenMissing);
    ReportResult loadFromFile(const QString &path, MissingTemplate whenMissing);
    // The window's own layout, or a designer's text.
    ReportResult loadFromText(const QString &text);
    // The file of the layout held, empty for one given as text.
    QString fileName() const { return m_fileName; }
    const ReportLayout &layout() const { return m_layout; }

    // Templates name datasets by these names (members."Name"); the report does not own them.
    void setDataSource(const QString &name, ReportDataSource *source);
    void removeDataSource(const QString &name);
    // Names are matched without regard to case.
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const;
    QStringList variableNames() const;
    void clearVariables();
    // Replaces the text of the named text object of the layout held.
    ReportResult setObjectText(const QString &objectName, const QString &text);

    ReportResult prepare();
    // Prepares another layout with this report's data and variables, as the designer shows it.
    ReportResult prepareLayout(const ReportLayout &layout, PreparedReport *out) const;
    const PreparedReport &prepared() const { return m_prepared; }

    // Each prepares the report first; a failure to prepare ends them with its message.
    ReportResult exportPdf(const QString &path);
    // One copy of all pages on the default printer, no dialog; a failure when there is none.
    ReportResult printDirect();
    // Replaces the default printer of printDirect, for tests: the handler gets the prepared pages
    // and answers as the printer would. An empty function restores the printer.
    using DirectPrintHandler = std::function<ReportResult(const PreparedReport &)>;
    static void setDirectPrintHandler(DirectPrintHandler handler);
    ReportResult print(QPrinter &printer);
    // A modal preview window.
    ReportResult previewModal(QWidget *parent);
    // A preview window inside the main window's MDI area; it frees itself when closed.
    ReportResult previewInMdiArea(QMdiArea *area);
    // The preview widget alone, for windows that place it themselves (and for tests).
    ReportPreview *createPreview(QWidget *parent);

private:
    QString decorated(const QString &message) const;

    ReportLayout m_layout;
    QString m_fileName;
    QHash<QString, ReportDataSource *> m_sources;
    QHash<QString, QVariant> m_variables;
    QHash<QString, QString> m_variableNames; // lower case -> as set
    PreparedReport m_prepared;
};

} // namespace qwn
