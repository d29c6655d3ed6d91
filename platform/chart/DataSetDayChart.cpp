/*
 * Charts one value per dataset row against a day as a line, as bars or as a pie, one shape at a
 * time. The constructor adds all three series to one chart: the line sits on a date-time axis and
 * the bars on a category axis, each with its own value axis. showShape() makes only the chosen
 * series and its axes visible. bind() and the dataset's reset signal lead to rebuild(), which
 * reads the rows into labels and cent-rounded values and fills only the series of the current
 * shape; setShape() rebuilds when the shape changes. The remaining getters read back what the
 * series hold, and printOnDefaultPrinter() renders the view in landscape.
 */
#include "platform/chart/DataSetDayChart.h"

#include "data/ClientDataSet.h"
#include "money/Money.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPrinterInfo>
#include <QValueAxis>

#include <algorithm>

namespace qwn {

namespace {

// A value that converts to a date-time keeps its time of day. Only the text fallback is set to
// midnight, from a leading yyyy-MM-dd; any other text gives an invalid date-time.
QDateTime dayOf(const QVariant &value)
{
    QDateTime day = value.toDateTime();
    if (!day.isValid())
        day = QDateTime(QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return day;
}

// For example, values 200 and 80 give a range of 0 to 230, and no values give 0 to 1.
void fitRange(QValueAxis *axis, const QList<double> &values)
{
    const double top = values.isEmpty() ? 0.0 : *std::max_element(values.cbegin(), values.cend());
    const double bottom = values.isEmpty() ? 0.0 : *std::min_element(values.cbegin(), values.cend());
    // Room above the highest point for its value label.
    axis->setRange(std::min(0.0, bottom * 1.15), std::max(1.0, top * 1.15));
}

} // namespace

DataSetDayChart::DataSetDayChart(QWidget *parent)
    : QChartView(parent),
      m_line(new QLineSeries),
      m_bars(new QBarSeries),
      m_pie(new QPieSeries),
      m_dayAxis(new QDateTimeAxis),
      m_categoryAxis(new QBarCategoryAxis),
      m_lineValueAxis(new QValueAxis),
      m_barValueAxis(new QValueAxis)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->addSeries(m_line);
    chart->addSeries(m_bars);
    chart->addSeries(m_pie);
    chart->addAxis(m_dayAxis, Qt::AlignBottom);
    chart->addAxis(m_categoryAxis, Qt::AlignBottom);
    chart->addAxis(m_lineValueAxis, Qt::AlignLeft);
    chart->addAxis(m_barValueAxis, Qt::AlignLeft);
    m_line->attachAxis(m_dayAxis);
    m_line->attachAxis(m_lineValueAxis);
    m_bars->attachAxis(m_categoryAxis);
    m_bars->attachAxis(m_barValueAxis);
    m_line->setPen(QPen(Qt::red, 2));
    m_bars->setLabelsVisible(true);
    m_bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    m_bars->setLabelsPrecision(15); // every digit of the cent, never an exponent
    m_dayAxis->setFormat(QStringLiteral("yyyy-MM-dd"));
    m_dayAxis->setLabelsAngle(-45);
    // The value axes are set to run upwards, which leftAxisReversed() reports.
    for (QValueAxis *axis : {m_lineValueAxis, m_barValueAxis}) {
        axis->setLabelFormat(QStringLiteral("%.2f"));
        axis->setReverse(false);
    }
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    // Applies the starting shape so that only its series and axes are visible before any data is
    // bound.
    showShape();
}

void DataSetDayChart::setTitles(const QString &chartTitle, const QString &leftAxis, const QString &bottomAxis)
{
    // Both value axes and both bottom axes get the same titles, so switching shape keeps them; the
    // title getters read the bar axes.
    chart()->setTitle(chartTitle);
    m_lineValueAxis->setTitleText(leftAxis);
    m_barValueAxis->setTitleText(leftAxis);
    m_dayAxis->setTitleText(bottomAxis);
    m_categoryAxis->setTitleText(bottomAxis);
}

void DataSetDayChart::setShape(Shape shape)
{
    // Choosing the current shape again does not rebuild.
    if (shape == m_shape)
        return;
    m_shape = shape;
    rebuild();
}

void DataSetDayChart::showShape()
{
    m_line->setVisible(m_shape == Line);
    m_dayAxis->setVisible(m_shape == Line);
    m_lineValueAxis->setVisible(m_shape == Line);
    m_bars->setVisible(m_shape == Bar);
    m_categoryAxis->setVisible(m_shape == Bar);
    m_barValueAxis->setVisible(m_shape == Bar);
    m_pie->setVisible(m_shape == Pie);
}

void DataSetDayChart::bind(ClientDataSet *dataSet, const QString &dayField, const QString &valueField)
{
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    m_dayField = dayField;
    m_valueField = valueField;
    if (dataSet) {
        // All three series are hidden, since any of them may be the one shown.
        connect(dataSet, &ClientDataSet::aboutToReset, this, [this] {
            m_line->setVisible(false);
            m_bars->setVisible(false);
            m_pie->setVisible(false);
        });
        connect(dataSet, &ClientDataSet::reset, this, &DataSetDayChart::rebuild);
    }
    rebuild();
}

// Only the series of the chosen shape is built: the other two stay empty, so a year of days
// costs one series' worth of drawing.
void DataSetDayChart::rebuild()
{
    m_line->setVisible(false);
    m_bars->setVisible(false);
    m_pie->setVisible(false);
    // All three series are cleared, so a hidden series never keeps rows from an earlier build or
    // shape.
    m_line->clear();
    m_bars->clear();
    m_pie->clear();
    m_categoryAxis->clear();
    m_labels.clear();
    m_values.clear();
    // A closed dataset or a missing field leaves an index at -1, so nothing is read and each shape
    // shows empty.
    const int day = m_dataSet && m_dataSet->active() ? m_dataSet->fieldIndex(m_dayField) : -1;
    const int value = m_dataSet && m_dataSet->active() ? m_dataSet->fieldIndex(m_valueField) : -1;
    QList<QPointF> points;
    if (day >= 0 && value >= 0) {
        for (int row = 0; row < m_dataSet->recordCount(); ++row) {
            const QDateTime when = dayOf(m_dataSet->value(row, day));
            // To the cent by the money rule, so that a label shows the figure the grid and the prints show.
            const double measure = money::cents(m_dataSet->value(row, value).toDouble());
            // A row whose day cannot be read keeps its own text as a label and its value for the
            // bars and the pie, but gets no point on the line.
            m_labels << (when.isValid() ? when.date().toString(QStringLiteral("yyyy-MM-dd")) : m_dataSet->text(row, day));
            m_values << measure;
            if (when.isValid())
                points << QPointF(double(when.toMSecsSinceEpoch()), measure);
        }
    }
    if (m_shape == Line) {
        m_line->replace(points);
        if (points.isEmpty()) {
            // With no points the line shows the span from today to tomorrow.
            const QDateTime today(QDate::currentDate(), QTime(0, 0));
            m_dayAxis->setRange(today, today.addDays(1));
        } else {
            // The span runs from the first row's day to the last row's, in row order, and is at
            // least one day (86400000 ms) wide, so a single point still has room.
            m_dayAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(points.first().x())),
                                QDateTime::fromMSecsSinceEpoch(qint64(std::max(points.last().x(), points.first().x() + 86400000.0))));
            // Ticks follow the point count, kept between 2 and 10: 4 points give 4 ticks, and 30
            // give 10.
            m_dayAxis->setTickCount(std::clamp(int(points.size()), 2, 10));
        }
        // The value range takes every value, including those of rows without a point.
        fitRange(m_lineValueAxis, m_values);
    } else if (m_shape == Bar && !m_values.isEmpty()) {
        auto *bars = new QBarSet(QString());
        bars->setColor(Qt::green);
        bars->setLabelColor(Qt::black);
        // m_values and m_labels run in step, so bar k is labelled by category k.
        bars->append(m_values);
        m_categoryAxis->append(m_labels);
        m_bars->append(bars);
        fitRange(m_barValueAxis, m_values);
    } else if (m_shape == Pie) {
        QList<QPieSlice *> slices;
        for (int k = 0; k < m_labels.size(); ++k) {
            // A slice cannot be less than nothing: a loss takes no room but keeps its label.
            auto *slice = new QPieSlice(m_labels.at(k) + QLatin1Char(' ') + money::text(m_values.at(k)),
                                        std::max(0.0, m_values.at(k)));
            slice->setLabelVisible(true);
            // Six shades repeat: slice k is darker by 100 + 12 × (k mod 6) percent, so slice 0
            // keeps the base yellow and slice 7 uses 112.
            slice->setColor(QColor(Qt::yellow).darker(100 + (k % 6) * 12));
            slices << slice;
        }
        m_pie->append(slices);
    }
    showShape();
}

QString DataSetDayChart::printOnDefaultPrinter()
{
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    // Returns a message for the user on failure, or an empty string once the page is drawn.
    if (printerInfo.isNull())
        return QStringLiteral("没有可用的打印机，请先安装默认打印机！");
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("打印机 %1 无法打印！").arg(printerInfo.printerName());
    // Draws the view into the printable area in device pixels, scaled with its aspect ratio kept.
    render(&painter, printer.pageRect(QPrinter::DevicePixel));
    painter.end();
    return {};
}

QList<QPointF> DataSetDayChart::linePoints() const
{
    return m_line->points();
}

QStringList DataSetDayChart::barLabels() const
{
    return m_categoryAxis->categories();
}

QList<double> DataSetDayChart::barValues() const
{
    QList<double> values;
    // Only the first set is read; with another shape, or with no values, there is none and the
    // list is empty.
    if (!m_bars->barSets().isEmpty()) {
        const QBarSet *set = m_bars->barSets().first();
        for (int k = 0; k < set->count(); ++k)
            values << set->at(k);
    }
    return values;
}

QStringList DataSetDayChart::sliceLabels() const
{
    QStringList labels;
    for (const QPieSlice *slice : m_pie->slices())
        labels << slice->label();
    return labels;
}

QList<double> DataSetDayChart::sliceValues() const
{
    QList<double> values;
    for (const QPieSlice *slice : m_pie->slices())
        values << slice->value();
    return values;
}

bool DataSetDayChart::isShown(Shape shape) const
{
    // Reports visibility, so every shape reads false while a reset is in progress.
    switch (shape) {
    case Line:
        return m_line->isVisible();
    case Bar:
        return m_bars->isVisible();
    case Pie:
        return m_pie->isVisible();
    }
    return false;
}

bool DataSetDayChart::leftAxisReversed() const
{
    // True when either value axis runs downwards.
    return m_lineValueAxis->isReverse() || m_barValueAxis->isReverse();
}

QString DataSetDayChart::chartTitle() const
{
    return chart()->title();
}

QString DataSetDayChart::leftAxisTitle() const
{
    // The bar axes carry the same titles as the line axes, as setTitles() sets them alike.
    return m_barValueAxis->titleText();
}

QString DataSetDayChart::bottomAxisTitle() const
{
    return m_categoryAxis->titleText();
}

} // namespace qwn
