/*
 * Shows one red bar per dataset row in a chart view whose series and two axes are created once, in
 * the constructor, and reused afterwards. bind() swaps the watched dataset and its connections,
 * then calls rebuild(). rebuild() also runs on the dataset's reset signal, while aboutToReset
 * hides the series so no bar is drawn from rows being replaced. rebuild() clears the bars, labels
 * and values, refills them from the rows with each value rounded to the cent, and sets the value
 * axis range.
 */
#include "platform/chart/DataSetBarChart.h"

#include "data/ClientDataSet.h"
#include "money/Money.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include <algorithm>

namespace qwn {

DataSetBarChart::DataSetBarChart(QWidget *parent)
    : QChartView(parent), m_series(new QBarSeries), m_bottomAxis(new QBarCategoryAxis), m_leftAxis(new QValueAxis)
{
    // Once added, the series and axes belong to the chart, and setChart hands the chart to the
    // view.
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->addSeries(m_series);
    chart->addAxis(m_bottomAxis, Qt::AlignBottom);
    chart->addAxis(m_leftAxis, Qt::AlignLeft);
    m_series->attachAxis(m_bottomAxis);
    m_series->attachAxis(m_leftAxis);
    m_series->setLabelsVisible(true);
    m_series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    m_series->setLabelsPrecision(15); // every digit of the cent, never an exponent
    m_leftAxis->setLabelFormat(QStringLiteral("%.2f"));
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
}

void DataSetBarChart::setTitles(const QString &chartTitle, const QString &leftAxis, const QString &bottomAxis)
{
    chart()->setTitle(chartTitle);
    m_leftAxis->setTitleText(leftAxis);
    m_bottomAxis->setTitleText(bottomAxis);
}

QString DataSetBarChart::chartTitle() const
{
    return chart()->title();
}

QString DataSetBarChart::leftAxisTitle() const
{
    return m_leftAxis->titleText();
}

QString DataSetBarChart::bottomAxisTitle() const
{
    return m_bottomAxis->titleText();
}

void DataSetBarChart::bind(ClientDataSet *dataSet, const QString &labelField, const QString &valueField)
{
    // Dropping every connection from the old dataset keeps its resets from rebuilding this chart
    // after it is unbound.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    m_labelField = labelField;
    m_valueField = valueField;
    if (dataSet) {
        connect(dataSet, &ClientDataSet::aboutToReset, this, [this] { m_series->setVisible(false); });
        connect(dataSet, &ClientDataSet::reset, this, &DataSetBarChart::rebuild);
    }
    rebuild();
}

void DataSetBarChart::clearBars()
{
    m_series->clear();
    m_bottomAxis->clear();
    m_labels.clear();
    m_values.clear();
}

void DataSetBarChart::rebuild()
{
    // The series stays hidden while it is refilled and is shown again at the end, whether or not
    // any bars were added.
    m_series->setVisible(false);
    clearBars();
    // A closed dataset or a missing field leaves an index at -1, so no bars are added and the
    // value axis ends at 0 to 1.
    const int label = m_dataSet && m_dataSet->active() ? m_dataSet->fieldIndex(m_labelField) : -1;
    const int value = m_dataSet && m_dataSet->active() ? m_dataSet->fieldIndex(m_valueField) : -1;
    if (label >= 0 && value >= 0) {
        auto *bars = new QBarSet(QString());
        bars->setColor(Qt::red);
        bars->setLabelColor(Qt::black);
        for (int row = 0; row < m_dataSet->recordCount(); ++row) {
            m_labels << m_dataSet->text(row, label);
            // The bars show amounts: to the cent by the money rule, as the grid and the prints show them.
            m_values << money::cents(m_dataSet->value(row, value).toDouble());
            *bars << m_values.last();
        }
        m_series->append(bars);
        m_bottomAxis->append(m_labels);
    }
    // For example, values 40 and -10 give a range of -11.5 to 46; with no values it is 0 to 1.
    const double top = m_values.isEmpty() ? 0.0 : *std::max_element(m_values.cbegin(), m_values.cend());
    const double bottom = m_values.isEmpty() ? 0.0 : *std::min_element(m_values.cbegin(), m_values.cend());
    // Room above the highest bar for its value label.
    m_leftAxis->setRange(std::min(0.0, bottom * 1.15), std::max(1.0, top * 1.15));
    m_series->setVisible(true);
}

} // namespace qwn
