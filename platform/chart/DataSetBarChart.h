#pragma once

#include <QChartView>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QBarCategoryAxis;
class QBarSeries;
class QValueAxis;

namespace qwn {

class ClientDataSet;

// A bar chart with one bar per row of a client dataset: the label field names the bar, the value
// field gives its height. The bars are red and carry their values. The chart follows the dataset:
// it is switched off while the dataset changes and rebuilt from its rows once it has changed, so
// a closed or emptied result shows an empty chart.
class DataSetBarChart : public QChartView
{
    Q_OBJECT

public:
    explicit DataSetBarChart(QWidget *parent = nullptr);

    void setTitles(const QString &chart, const QString &leftAxis, const QString &bottomAxis);
    // Binds the chart to the dataset's two fields and builds it from the rows it holds now.
    void bind(ClientDataSet *dataSet, const QString &labelField, const QString &valueField);
    // Builds the bars anew from the dataset's rows (none while the dataset is closed).
    void rebuild();

    // The bars as shown, in order.
    QStringList labels() const { return m_labels; }
    QList<double> values() const { return m_values; }
    QString chartTitle() const;
    QString leftAxisTitle() const;
    QString bottomAxisTitle() const;

private:
    void clearBars();

    QPointer<ClientDataSet> m_dataSet;
    QString m_labelField;
    QString m_valueField;
    QBarSeries *m_series;
    QBarCategoryAxis *m_bottomAxis;
    QValueAxis *m_leftAxis;
    QStringList m_labels;
    QList<double> m_values;
};

} // namespace qwn
