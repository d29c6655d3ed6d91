#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

class QBarCategoryAxis;
class QBarSeries;
class QDateTimeAxis;
class QLineSeries;
class QPieSeries;
class QValueAxis;

namespace qwn {

class ClientDataSet;

// One measure per day of a client dataset, drawn in one of three shapes that live side by side in
// the chart: a line over a date axis, bars with their values, or a pie with its values. Only the
// series of the chosen shape is built and shown. Like the bar chart, it follows its dataset: switched off
// while the dataset changes and rebuilt from its rows afterwards.
class DataSetDayChart : public QChartView
{
    Q_OBJECT

public:
    enum Shape { Line = 0, Bar = 1, Pie = 2 };

    explicit DataSetDayChart(QWidget *parent = nullptr);

    void setTitles(const QString &chart, const QString &leftAxis, const QString &bottomAxis);
    void setShape(Shape shape);
    Shape shape() const { return m_shape; }
    // Binds the series to the dataset's day field and value field and builds them now.
    void bind(ClientDataSet *dataSet, const QString &dayField, const QString &valueField);
    void rebuild();

    // Renders the chart on the workstation's default printer at once; the error text when there
    // is no printer or printing fails, empty on success.
    QString printOnDefaultPrinter();

    // The series as built: the line's points (x in ms since the epoch), the bars' and slices'
    // labels and values, whether a shape's series is shown, and the titles.
    QList<QPointF> linePoints() const;
    QStringList barLabels() const;
    QList<double> barValues() const;
    QStringList sliceLabels() const;
    QList<double> sliceValues() const;
    bool isShown(Shape shape) const;
    bool leftAxisReversed() const;
    QString chartTitle() const;
    QString leftAxisTitle() const;
    QString bottomAxisTitle() const;

private:
    void showShape();

    QPointer<ClientDataSet> m_dataSet;
    QString m_dayField;
    QString m_valueField;
    Shape m_shape = Bar;
    QLineSeries *m_line;
    QBarSeries *m_bars;
    QPieSeries *m_pie;
    QDateTimeAxis *m_dayAxis;
    QBarCategoryAxis *m_categoryAxis;
    QValueAxis *m_lineValueAxis;
    QValueAxis *m_barValueAxis;
    QStringList m_labels;
    QList<double> m_values;
};

} // namespace qwn
