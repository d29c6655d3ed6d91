#include <QtTest>
class TestReportTemplates : public QObject { Q_OBJECT };
QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
