#include "platform/report/ReportBuilder.h"

#include "os/AppPath.h"
#include "os/HeldFiles.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportValue.h"

#include <QDate>
#include <QFile>
#include <QImageReader>
#include <QTime>

#include <algorithm>
#include <limits>
#include <utility>

namespace qwn {

namespace {

using Row = QHash<QString, QVariant>; // "dataset\x1ffield" (lower case) -> value

QString fieldKey(const QString &dataset, const QString &field)
{
    return dataset.toLower() + QChar(0x1f) + field.toLower();
}

struct BuildError
{
    QString message;
};

// Where the objects of a band lie once its texts have taken the room they need. A text that needs
// more height than its rect gives moves everything at or below its rect's foot down by what it
// lacks: a grown cell of an upper row pushes the rows below it down, and the cells beside it,
// ending where it ends, grow with it; a text whose rect spans rows that grew already needs only
// what they did not give it. Positions are in mm from the band's top.
class BandStretch
{
public:
    struct Need
    {
        double top = 0;
        double bottom = 0;
        double height = 0; // what the text needs from its top
    };

    BandStretch() = default;
    BandStretch(double bandHeight, QList<Need> needs) : m_bandHeight(bandHeight), m_height(bandHeight)
    {
        std::sort(needs.begin(), needs.end(), [](const Need &a, const Need &b) { return a.bottom < b.bottom; });
        for (const Need &need : std::as_const(needs)) {
            const double lacking = need.height - (shifted(need.bottom) - shifted(need.top));
            if (lacking > kTolerance)
                m_steps.append({need.bottom, lacking});
        }
        m_height = shifted(bandHeight);
        for (const Need &need : std::as_const(needs))
            m_height = std::max(m_height, shifted(need.top) + need.height);
    }

    // Where a position of the band (a rect's top or foot, a line's end) lies; what reaches the
    // band's foot lies at the foot of the band as it prints.
    double at(double y) const
    {
        return y >= m_bandHeight - kTolerance && growth() > 0 ? m_height : shifted(y);
    }

    // How much taller than its height the band prints.
    double growth() const { return m_height - m_bandHeight; }

private:
    double shifted(double y) const
    {
        double moved = y;
        for (const auto &step : m_steps) {
            if (step.first > y + kTolerance)
                break;
            moved += step.second;
        }
        return moved;
    }

    static constexpr double kTolerance = 1e-6;
    double m_bandHeight = 0;
    double m_height = 0;
    // A foot, and how far what lies at or below it moves, in the order of the feet; the steps of
    // one foot, where a cell of a row needs more than the one beside it moved it, add up.
    QList<std::pair<double, double>> m_steps;
};

// Everything one preparation pass needs; a pass is run twice when a text asks for TOTALPAGES.
class Pass : public ReportExpressionContext
{
public:
    Pass(const ReportLayout &layout, const QHash<QString, ReportDataSource *> &sources,
         const QHash<QString, QVariant> &variables, const QHash<QString, QStringList> &fields,
         const QList<const ReportExpression *> &aggregates, int totalPages)
        : m_layout(layout), m_sources(sources), m_variables(variables), m_fields(fields),
          m_aggregates(aggregates), m_totalPages(totalPages)
    {
        const QSizeF page = layout.pageSize();
        m_bottom = page.height() - layout.margins.bottom();
        if (const ReportBand *footer = layout.band(ReportBand::Kind::PageFooter))
            m_bottom -= footer->height;
    }

    QList<PreparedPage> run()
    {
        const ReportBand *master = m_layout.band(ReportBand::Kind::MasterData);
        m_groups = m_layout.groupHeaders();
        m_groupSums.resize(m_groups.size());
        // Every dataset shows its first record until the walk comes to it: a bill's date and
        // receiver in its title are those of its lines, and datasets that no band walks keep it.
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
            ReportDataSource *source = m_sources.value(it.key());
            source->first();
            readRow(it.key(), source, &m_current);
        }
        m_previous = m_current;
        if (master && master->rowsPerPage)
            m_rowsPerPage = rowsPerPage(*master);

        startPage();
        if (master) {
            m_inData = true;
            printBandIfAny(ReportBand::Kind::ColumnHeader);
            walk(*master);
            m_inData = false;
        }
        m_row = &m_previous;
        printBandIfAny(ReportBand::Kind::Summary);
        finishPage();
        return m_pages;
    }

    QVariant nameValue(const QString &name) const override
    {
        const QString key = name.toLower();
        if (key == QLatin1String("page#"))
            return m_pageNumber;
        if (key == QLatin1String("totalpages"))
            return m_totalPages;
        const auto variable = m_variables.constFind(key);
        if (variable != m_variables.constEnd())
            return variable.value();
        if (key == QLatin1String("date"))
            return QDate::currentDate();
        if (key == QLatin1String("time"))
            return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        throw ReportEvaluationError{QStringLiteral("没有变量 %1").arg(name)};
    }

    QVariant fieldValue(const QString &dataset, const QString &field) const override
    {
        return m_row->value(fieldKey(dataset, field));
    }

    QVariant aggregateValue(const ReportExpression *aggregate) const override
    {
        const QHash<const ReportExpression *, double> &sums = m_scope < 0 ? m_reportSums : m_groupSums.at(m_scope);
        return sums.value(aggregate, 0.0);
    }

private:
    void readRow(const QString &dataset, ReportDataSource *source, Row *row)
    {
        const bool atEnd = source->eof();
        for (const QString &field : m_fields.value(dataset))
            row->insert(fieldKey(dataset, field), atEnd ? QVariant() : source->fieldValue(field));
    }

    void walk(const ReportBand &master)
    {
        ReportDataSource *source = master.dataset.isEmpty() ? nullptr : m_sources.value(master.dataset.toLower());
        const QString dataset = master.dataset.toLower();
        if (source)
            source->first();
        QVariantList groupValues(m_groups.size());
        bool firstRow = true;
        for (bool more = source ? !source->eof() : true; more;) {
            if (source)
                readRow(dataset, source, &m_current);
            m_row = &m_current;
            QVariantList values;
            for (const ReportBand *group : m_groups)
                values.append(evaluate(*group->condition, group->sourceLine, group->name));
            qsizetype changed = firstRow ? 0 : m_groups.size();
            for (qsizetype level = 0; !firstRow && level < m_groups.size(); ++level) {
                if (values.at(level) != groupValues.at(level)
                    && ReportValue::toText(values.at(level)) != ReportValue::toText(groupValues.at(level))) {
                    changed = level;
                    break;
                }
            }
            if (!firstRow) {
                m_row = &m_previous;
                for (qsizetype level = m_groups.size() - 1; level >= changed; --level)
                    printGroupFooter(level);
                m_row = &m_current;
            }
            if (m_rowsPerPage > 0 && m_recordsOnPage >= m_rowsPerPage) {
                finishPage();
                startPage();
            }
            for (qsizetype level = changed; level < m_groups.size(); ++level) {
                m_groupSums[level].clear();
                printBand(*m_groups.at(level));
            }
            groupValues = values;
            accumulate();
            printBand(master);
            ++m_recordsOnPage;
            m_previous = m_current;
            firstRow = false;
            if (source) {
                source->next();
                more = !source->eof();
            } else {
                more = false;
            }
        }
        if (!firstRow) {
            m_row = &m_previous;
            for (qsizetype level = m_groups.size() - 1; level >= 0; --level)
                printGroupFooter(level);
        }
    }

    // The records a page holds by the band's rowsperpage: 0 (no limit) for a value below 1.
    int rowsPerPage(const ReportBand &master)
    {
        const QVariant value = evaluate(*master.rowsPerPage, master.sourceLine, QStringLiteral(" rowsperpage"));
        bool ok = false;
        const double rows = ReportValue::toNumber(value, &ok);
        if (!ok)
            throw BuildError{QStringLiteral("第 %1 行 rowsperpage: \"%2\" 不是数字").arg(master.sourceLine).arg(ReportValue::toText(value))};
        return rows < 1 ? 0 : int(std::min(rows, double(std::numeric_limits<int>::max())));
    }

    void printGroupFooter(qsizetype level)
    {
        const ReportBand *footer = m_layout.groupFooter(m_groups.at(level)->name);
        if (!footer)
            return;
        m_scope = int(level);
        printBand(*footer);
        m_scope = -1;
    }

    void accumulate()
    {
        for (const ReportExpression *aggregate : m_aggregates) {
            double amount = 1; // COUNT
            if (aggregate->name() == QLatin1String("SUM")) {
                if (aggregate->arguments().size() != 1)
                    throw BuildError{QStringLiteral("SUM 需要一个参数")};
                const QVariant value = evaluate(*aggregate->arguments().at(0), 0, QStringLiteral("SUM"));
                bool ok = false;
                amount = ReportValue::toNumber(value, &ok);
                if (!ok)
                    throw BuildError{QStringLiteral("SUM(%1) 遇到不是数字的值 \"%2\"")
                                         .arg(aggregate->arguments().at(0)->source(), ReportValue::toText(value))};
            }
            m_reportSums[aggregate] += amount;
            for (auto &sums : m_groupSums)
                sums[aggregate] += amount;
        }
    }

    QVariant evaluate(const ReportExpression &expression, int line, const QString &where)
    {
        try {
            return expression.evaluate(*this);
        } catch (const ReportEvaluationError &e) {
            throw BuildError{line > 0 ? QStringLiteral("第 %1 行%2: %3").arg(line).arg(where, e.message)
                                      : QStringLiteral("%1: %2").arg(where, e.message)};
        }
    }

    void startPage()
    {
        ++m_pageNumber;
        m_recordsOnPage = 0;
        m_page.clear();
        m_y = m_layout.margins.top();
        if (m_pageNumber == 1)
            printBandIfAny(ReportBand::Kind::ReportTitle);
        printBandIfAny(ReportBand::Kind::PageHeader);
        if (m_inData)
            printBandIfAny(ReportBand::Kind::ColumnHeader);
        m_bodyStart = m_y;
    }

    void finishPage()
    {
        if (const ReportBand *footer = m_layout.band(ReportBand::Kind::PageFooter)) {
            m_y = m_bottom;
            BandStretch stretch;
            // Kept at the page's foot: a text of more lines runs down into the margin.
            const QList<Printed> texts = printedTexts(*footer, &stretch);
            place(*footer, texts, stretch);
        }
        m_pages.append(m_page);
    }

    void printBandIfAny(ReportBand::Kind kind)
    {
        if (const ReportBand *band = m_layout.band(kind))
            printBand(*band);
    }

    // A band that does not fit below what is printed goes whole to the next page; one taller
    // than a whole page is printed cut off rather than holding the report up. Every band grows to
    // print its texts whole.
    void printBand(const ReportBand &band)
    {
        const bool pageBand = band.kind == ReportBand::Kind::PageHeader || band.kind == ReportBand::Kind::ReportTitle
            || band.kind == ReportBand::Kind::ColumnHeader;
        BandStretch stretch;
        QList<Printed> texts = printedTexts(band, &stretch);
        if (!pageBand && m_y + band.height + stretch.growth() > m_bottom + 1e-9 && m_y > m_bodyStart + 1e-9) {
            finishPage();
            startPage();
            texts = printedTexts(band, &stretch); // on a page of another number
        }
        place(band, texts, stretch);
        for (const ReportBand &child : band.children)
            printBand(child);
    }

    // A text object's text as printed: its lines where it takes more than its rect holds, and
    // the height they need in mm.
    struct Printed
    {
        QString text;
        bool figure = false;
        QStringList lines;
        double height = 0;
    };

    // The texts of the band's objects (empty for the objects that are no text), and where the
    // band's objects lie so that they are whole, in every band alike: a customer's name in a group
    // header or a company's in the title is read as much as a record's. A text that fits on one
    // line (a figure at a smaller size where it must) is left to the painter.
    QList<Printed> printedTexts(const ReportBand &band, BandStretch *stretch)
    {
        QList<Printed> texts;
        QList<BandStretch::Need> needs;
        for (const ReportObject &object : band.objects) {
            Printed printed;
            if (object.kind == ReportObject::Kind::Text) {
                printed.text = text(object, &printed.figure);
                if (!printed.text.isEmpty()) {
                    printed.lines = ReportPainter::textLines(printed.text, object.font, object.rect.width(), printed.figure,
                                                             &printed.height);
                    if (printed.lines.size() < 2)
                        printed.lines.clear();
                    else
                        needs.append({object.rect.top(), object.rect.bottom(), printed.height});
                }
            }
            texts.append(printed);
        }
        *stretch = BandStretch(band.height, needs);
        return texts;
    }

    // Places the band's objects with their texts where the stretch puts them. A text of several
    // lines is placed as its lines in a rect as high as they need; a picture keeps its size.
    void place(const ReportBand &band, const QList<Printed> &texts, const BandStretch &stretch)
    {
        const QPointF origin(m_layout.margins.left(), m_y);
        for (qsizetype i = 0; i < band.objects.size(); ++i) {
            const ReportObject &object = band.objects.at(i);
            const Printed &printed = texts.at(i);
            PreparedItem item;
            item.kind = object.kind;
            const double top = stretch.at(object.rect.top());
            const double bottom = object.kind == ReportObject::Kind::Picture ? top + object.rect.height()
                                                                            : stretch.at(object.rect.bottom());
            item.rect = QRectF(QPointF(object.rect.left(), top), QPointF(object.rect.right(), bottom)).translated(origin);
            item.line = QLineF(object.line.x1(), stretch.at(object.line.y1()), object.line.x2(), stretch.at(object.line.y2()))
                            .translated(origin);
            item.font = object.font;
            item.alignment = object.alignment;
            item.frameSides = object.frameSides;
            item.lineWidth = object.lineWidth;
            item.wrap = object.wrap;
            item.text = printed.text;
            item.number = printed.figure;
            if (!printed.lines.isEmpty()) {
                item.text = printed.lines.join(QLatin1Char('\n'));
                item.wrap = false;
                item.rect.setHeight(std::max(item.rect.height(), printed.height));
            }
            if (object.kind == ReportObject::Kind::Picture) {
                item.image = picture(object.file);
                if (item.image.isNull())
                    continue;
            }
            m_page.append(item);
        }
        m_y += band.height + stretch.growth();
    }

    // The text printed for the object; *figure tells whether it is a figure: a number format is
    // set, or the text is one expression whose value is a number.
    QString text(const ReportObject &object, bool *figure = nullptr)
    {
        const QList<ReportText::Part> &parts = object.text.parts();
        if (figure)
            *figure = !object.numberFormat.isEmpty();
        QString result;
        const QString where = object.name.isEmpty() ? QStringLiteral("的文本") : QStringLiteral("的文本 %1").arg(object.name);
        for (const ReportText::Part &part : parts) {
            if (!part.expression) {
                result += part.literal;
                continue;
            }
            const QVariant value = evaluate(*part.expression, object.sourceLine,
                                            where + QStringLiteral(" [") + part.expression->source() + QLatin1Char(']'));
            result += formatted(value, object);
            if (figure && parts.size() == 1 && ReportValue::isNumber(value))
                *figure = true;
        }
        return result;
    }

    static QString formatted(const QVariant &value, const ReportObject &object)
    {
        if (!object.numberFormat.isEmpty() && !value.isNull() && value.typeId() != QMetaType::Bool) {
            bool ok = false;
            const double number = ReportValue::toNumber(value, &ok);
            QString text;
            if (ok && ReportValue::formatNumber(number, object.numberFormat, &text))
                return text;
        }
        if (!object.dateFormat.isEmpty() && !value.isNull())
            return ReportValue::formatDate(value, object.dateFormat);
        return ReportValue::toText(value);
    }

    // Read through HeldFiles: a template names its pictures, and where the server runs inside the
    // client a name that leads to a set's file must not be opened past SQLite (closing it would
    // give up the set's locks). Such a picture is drawn as a missing one is: not at all.
    QImage picture(const QString &file)
    {
        auto cached = m_pictures.constFind(file);
        if (cached != m_pictures.constEnd())
            return cached.value();
        QFile bytes(appPath() + file);
        QImage image;
        if (HeldFiles::open(bytes, QIODevice::ReadOnly))
            image = QImageReader(&bytes).read(); // the name's suffix a hint only: the bytes tell the kind
        m_pictures.insert(file, image);
        return image;
    }

    const ReportLayout &m_layout;
    const QHash<QString, ReportDataSource *> &m_sources;
    const QHash<QString, QVariant> &m_variables;
    const QHash<QString, QStringList> &m_fields;
    const QList<const ReportExpression *> &m_aggregates;
    const int m_totalPages;

    QList<const ReportBand *> m_groups;
    QHash<const ReportExpression *, double> m_reportSums;
    QList<QHash<const ReportExpression *, double>> m_groupSums;
    int m_scope = -1; // -1: the whole report so far; else the group level whose footer prints
    Row m_current;
    Row m_previous;
    const Row *m_row = &m_current;
    bool m_inData = false;
    int m_rowsPerPage = 0; // 0: as many records as fit
    int m_recordsOnPage = 0;
    int m_pageNumber = 0;
    double m_y = 0;
    double m_bodyStart = 0;
    double m_bottom = 0;
    PreparedPage m_page;
    QList<PreparedPage> m_pages;
    QHash<QString, QImage> m_pictures;
};

void collect(const ReportBand &band, const std::function<void(const ReportExpression &, int)> &visit)
{
    std::function<void(const ReportExpression &)> walk = [&](const ReportExpression &e) {
        visit(e, band.sourceLine);
        for (const auto &argument : e.arguments())
            walk(*argument);
    };
    for (const auto &expression : {band.condition, band.rowsPerPage}) {
        if (expression)
            walk(*expression);
    }
    for (const ReportObject &object : band.objects)
        object.text.forEachExpression([&](const ReportExpression &e) { visit(e, object.sourceLine); });
    for (const ReportBand &child : band.children)
        collect(child, visit);
}

bool containsAggregate(const ReportExpression &expression)
{
    if (expression.isAggregate())
        return true;
    for (const auto &argument : expression.arguments()) {
        if (containsAggregate(*argument))
            return true;
    }
    return false;
}

} // namespace

ReportBuilder::ReportBuilder(const ReportLayout &layout, const QHash<QString, ReportDataSource *> &sources,
                             const QHash<QString, QVariant> &variables)
    : m_layout(layout), m_sources(sources), m_variables(variables)
{
}

ReportResult ReportBuilder::build(PreparedReport *out)
{
    // What the texts read: the fields of each dataset, the sums, whether TOTALPAGES occurs.
    QHash<QString, QStringList> fields;
    QList<const ReportExpression *> aggregates;
    bool usesTotalPages = false;
    QString problem;
    const ReportBand *master = m_layout.band(ReportBand::Kind::MasterData);
    if (master && !master->dataset.isEmpty()) {
        if (!m_sources.contains(master->dataset.toLower()))
            problem = QStringLiteral("第 %1 行: 没有提供数据集 %2").arg(master->sourceLine).arg(master->dataset);
        else
            fields.insert(master->dataset.toLower(), {});
    }
    for (const ReportBand &band : m_layout.bands) {
        collect(band, [&](const ReportExpression &e, int line) {
            if (!problem.isNull())
                return;
            if (e.kind() == ReportExpression::Kind::Field) {
                ReportDataSource *source = m_sources.value(e.name().toLower());
                if (!source) {
                    problem = QStringLiteral("第 %1 行: 没有提供数据集 %2").arg(line).arg(e.name());
                } else if (!source->hasField(e.field())) {
                    problem = QStringLiteral("第 %1 行: 数据集 %2 中没有字段 %3").arg(line).arg(e.name(), e.field());
                } else {
                    QStringList &list = fields[e.name().toLower()];
                    if (!list.contains(e.field(), Qt::CaseInsensitive))
                        list.append(e.field());
                }
            } else if (e.isAggregate()) {
                for (const auto &argument : e.arguments()) {
                    if (containsAggregate(*argument))
                        problem = QStringLiteral("第 %1 行: 统计函数不能套在统计函数里").arg(line);
                }
                aggregates.append(&e);
            } else if (e.kind() == ReportExpression::Kind::Name
                       && e.name().compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0) {
                usesTotalPages = true;
            }
        });
    }
    if (!problem.isNull())
        return ReportResult::failure(problem);

    out->title = m_layout.title;
    out->pageSize = m_layout.pageSize();
    out->landscape = m_layout.landscape;
    try {
        out->pages = Pass(m_layout, m_sources, m_variables, fields, aggregates, 0).run();
        if (usesTotalPages) {
            const int total = int(out->pages.size());
            out->pages = Pass(m_layout, m_sources, m_variables, fields, aggregates, total).run();
        }
    } catch (const BuildError &e) {
        out->pages.clear();
        return ReportResult::failure(e.message);
    }
    return ReportResult::success();
}

} // namespace qwn
