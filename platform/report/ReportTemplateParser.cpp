/*
 * Turns the text of a line-based, sectioned report template into a ReportLayout, or reports the
 * first problem as a message carrying its line number. Reader walks the lines once. A [report]
 * section sets paper, margins, title and font; [band kind name] sections append bands, with child
 * bands going under the last top-level band; [text|line|frame|picture name] sections build one
 * object in m_object, which finishObject stores in the current band when the next section starts
 * or the input ends. Helpers throw ParseError at the first fault: read adds the line number, and
 * parse turns it into a ReportResult. After the last line, finish checks whole-layout rules.
 * parseFile adds opening through HeldFiles and strict UTF-8 decoding.
 */
#include "platform/report/ReportTemplateParser.h"

#include "platform/report/ReportValue.h"
#include "os/HeldFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cerrno>
#include <optional>

namespace qwn {

namespace {

// Thrown by fail; caught in Reader::read to prefix the line, then in ReportTemplateParser::parse
// to become a failure result.
struct ParseError
{
    QString message;
};

// Being noreturn lets callers such as yesNo end on fail without a return value.
[[noreturn]] void fail(const QString &message)
{
    throw ParseError{message};
}

// Splits on runs of blanks or commas, so "10, 20" and "10 20" both give two words. Parsing stops
// at the first word that is not a number, and both counts must match. With count 2, "10 x" fails
// because only one number parses, "1 2 3" fails because there are three words, and an empty value
// fails because there are none.
QList<double> numbers(const QString &value, int count, const QString &key)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList words = value.split(separators, Qt::SkipEmptyParts);
    QList<double> result;
    for (const QString &word : words) {
        bool ok = false;
        const double number = word.toDouble(&ok);
        if (!ok)
            break;
        result.append(number);
    }
    if (result.size() != count || words.size() != count)
        fail(QStringLiteral("%1 应为 %2 个数 (毫米), 而不是 \"%3\"").arg(key).arg(count).arg(value));
    return result;
}

// Exactly one number strictly above zero; "0" and "-1" both fail.
double positive(const QString &value, const QString &key)
{
    const double number = numbers(value, 1, key).at(0);
    if (number <= 0)
        fail(QStringLiteral("%1 应大于 0").arg(key));
    return number;
}

bool yesNo(const QString &value, const QString &key)
{
    // Case-insensitive, and only yes/true/no/false are accepted.
    const QString word = value.toLower();
    if (word == QLatin1String("yes") || word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("no") || word == QLatin1String("false"))
        return false;
    fail(QStringLiteral("%1 应为 yes 或 no").arg(key));
}

// The order is x, y, width, height. The position may be negative; width and height may be zero but
// not negative.
QRectF rect(const QString &value)
{
    const QList<double> n = numbers(value, 4, QStringLiteral("rect"));
    if (n[2] < 0 || n[3] < 0)
        fail(QStringLiteral("rect 的宽和高不能为负数"));
    return QRectF(n[0], n[1], n[2], n[3]);
}

QFont font(const QString &value, const QFont &base)
{
    // "family, size, bold italic underline"; an empty family keeps the report's.
    const QStringList parts = value.split(QLatin1Char(','));
    // Unspecified parts come from base. A given family goes in front of the base's families, which
    // stay as fallbacks, and an empty size keeps the base size.
    QFont result = base;
    const QString family = parts.value(0).trimmed();
    if (!family.isEmpty()) {
        QStringList families = base.families();
        families.prepend(family);
        result.setFamilies(families);
    }
    if (parts.size() > 1 && !parts.at(1).trimmed().isEmpty())
        result.setPointSizeF(positive(parts.at(1).trimmed(), QStringLiteral("字号")));
    // Styles are reset on every call, so "Sans, 12" gives a plain font even when base is bold.
    // Only the styles listed in the third part are turned on.
    result.setBold(false);
    result.setItalic(false);
    result.setUnderline(false);
    if (parts.size() > 2) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (const QString &style : parts.at(2).trimmed().split(blanks, Qt::SkipEmptyParts)) {
            const QString word = style.toLower();
            if (word == QLatin1String("bold"))
                result.setBold(true);
            else if (word == QLatin1String("italic"))
                result.setItalic(true);
            else if (word == QLatin1String("underline"))
                result.setUnderline(true);
            else
                fail(QStringLiteral("未知的字形 \"%1\" (可用 bold italic underline)").arg(style));
        }
    }
    // Checked after the styles, so a bad style word in the third part is reported before too many
    // parts.
    if (parts.size() > 3)
        fail(QStringLiteral("font 应为 \"字体, 字号, 字形\""));
    return result;
}

// Only backslash-n and double backslash are escapes. The pair is consumed together, so a double
// backslash followed by n gives a backslash and the letter n, not a line break. Any other
// backslash, including a trailing one, is kept.
QString unescape(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == QLatin1Char('n')) {
                text.append(QLatin1Char('\n'));
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                text.append(next);
                ++i;
                continue;
            }
        }
        text.append(value.at(i));
    }
    return text;
}

// Matching ignores case, so "masterData" matches. An empty or unknown word gives nullopt, which
// section reports.
std::optional<ReportBand::Kind> bandKind(const QString &word)
{
    static const QList<QPair<QString, ReportBand::Kind>> kinds = {
        {QStringLiteral("reporttitle"), ReportBand::Kind::ReportTitle},
        {QStringLiteral("pageheader"), ReportBand::Kind::PageHeader},
        {QStringLiteral("columnheader"), ReportBand::Kind::ColumnHeader},
        {QStringLiteral("masterdata"), ReportBand::Kind::MasterData},
        {QStringLiteral("groupheader"), ReportBand::Kind::GroupHeader},
        {QStringLiteral("groupfooter"), ReportBand::Kind::GroupFooter},
        {QStringLiteral("pagefooter"), ReportBand::Kind::PageFooter},
        {QStringLiteral("summary"), ReportBand::Kind::Summary},
        {QStringLiteral("child"), ReportBand::Kind::Child},
    };
    for (const auto &kind : kinds) {
        if (kind.first == word.toLower())
            return kind.second;
    }
    return std::nullopt;
}

class Reader
{
public:
    ReportLayout read(const QString &text)
    {
        // Splitting on '\n' alone works for CRLF text because trimmed() then drops the '\r'.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            QString line = lines.at(i).trimmed();
            // A byte-order mark can only lead the first line.
            if (i == 0 && line.startsWith(QChar(0xFEFF)))
                line.remove(0, 1);
            // Comment markers count only at the start of a trimmed line; a '#' after a value is
            // part of the value.
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
                continue;
            try {
                if (line.startsWith(QLatin1Char('[')))
                    section(line);
                else
                    keyValue(line);
            } catch (const ParseError &e) {
                // m_line is usually the line being read. When finishObject fails, it holds the
                // line where the unfinished object began.
                fail(QStringLiteral("第 %1 行: %2").arg(m_line).arg(e.message));
            }
        }
        // Errors found at the end of input point at the last line, unless the check sets m_line to
        // a band's or object's own line first.
        m_line = lines.size();
        try {
            finishObject();
            finish();
        } catch (const ParseError &e) {
            fail(QStringLiteral("第 %1 行: %2").arg(m_line).arg(e.message));
        }
        return m_layout;
    }

private:
    // Tells keyValue which set of keys applies; None means no section has started yet.
    enum class Section { None, Report, Band, Object };

    // Precondition: at least one band exists. Both callers ensure this, because band and object
    // sections need one. After a child band section, keys and objects go to that band's last child
    // until a top-level band starts.
    ReportBand &currentBand()
    {
        ReportBand &top = m_layout.bands.last();
        return top.children.empty() || !m_inChild ? top : top.children.back();
    }

    void section(const QString &line)
    {
        if (!line.endsWith(QLatin1Char(']')))
            fail(QStringLiteral("段名 \"%1\" 缺少 \"]\"").arg(line));
        // Stores any pending object first, so it lands in the band that was current when it was
        // written, not in a band this section creates.
        finishObject();
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // The brackets are dropped and the rest split on blanks: "[band groupHeader g1]" gives
        // band, groupHeader and g1.
        const QStringList words = line.mid(1, line.size() - 2).trimmed().split(blanks, Qt::SkipEmptyParts);
        const QString head = words.value(0).toLower();
        if (head == QLatin1String("report")) {
            // Only one [report] is allowed, and it must come before every band.
            if (m_sawReport || !m_layout.bands.isEmpty())
                fail(QStringLiteral("[report] 只能有一个, 且在所有带区之前"));
            m_sawReport = true;
            m_section = Section::Report;
            return;
        }
        if (head == QLatin1String("band")) {
            const auto kind = bandKind(words.value(1));
            if (!kind)
                fail(QStringLiteral("未知的带区类型 \"%1\"").arg(words.value(1)));
            // The name is optional, so "[band summary]" is accepted with an empty name.
            if (words.size() > 3)
                fail(QStringLiteral("带区段应为 [band 类型 名称]"));
            ReportBand band;
            band.kind = *kind;
            band.name = words.value(2);
            band.sourceLine = m_line;
            // Children do not nest: a second child band also goes under the last top-level band.
            if (band.kind == ReportBand::Kind::Child) {
                if (m_layout.bands.isEmpty())
                    fail(QStringLiteral("子带区之前没有带区"));
                m_layout.bands.last().children.push_back(band);
                m_inChild = true;
            } else {
                m_layout.bands.append(band);
                m_inChild = false;
            }
            m_section = Section::Band;
            return;
        }
        static const QList<QPair<QString, ReportObject::Kind>> objects = {
            {QStringLiteral("text"), ReportObject::Kind::Text},
            {QStringLiteral("line"), ReportObject::Kind::Line},
            {QStringLiteral("frame"), ReportObject::Kind::Frame},
            {QStringLiteral("picture"), ReportObject::Kind::Picture},
        };
        // head was lowercased, so object section names ignore case as well.
        for (const auto &object : objects) {
            if (object.first != head)
                continue;
            if (m_layout.bands.isEmpty())
                fail(QStringLiteral("对象 [%1] 之前没有带区").arg(head));
            if (words.size() > 2)
                fail(QStringLiteral("对象段应为 [%1 名称]").arg(head));
            m_object = ReportObject();
            m_object.kind = object.second;
            m_object.name = words.value(1);
            m_object.sourceLine = m_line;
            // Each object starts with the report font as it stands; [report] must precede all
            // bands, so this is its final value.
            m_object.font = m_layout.font;
            // Reset per object so finishObject checks only this object's keys.
            m_sawRect = m_sawFrom = m_sawTo = false;
            m_section = Section::Object;
            return;
        }
        fail(QStringLiteral("未知的段 \"%1\"").arg(line));
    }

    void keyValue(const QString &line)
    {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A value of 0 or less means there is no '=' or the key is empty. Only the first '='
        // splits, so values may contain '='. Keys are lowercased; values keep their case.
        if (equals <= 0)
            fail(QStringLiteral("应为 \"名称 = 值\", 而不是 \"%1\"").arg(line));
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        switch (m_section) {
        case Section::None:
            // fail never returns, so this case does not fall through into reportKey.
            fail(QStringLiteral("\"%1\" 不在任何段中").arg(line));
        case Section::Report:
            reportKey(key, value);
            return;
        case Section::Band:
            bandKey(key, value);
            return;
        case Section::Object:
            objectKey(key, value);
            return;
        }
    }

    void reportKey(const QString &key, const QString &value)
    {
        if (key == QLatin1String("title")) {
            m_layout.title = value;
        } else if (key == QLatin1String("paper")) {
            // Named sizes match case-insensitively; anything else must be "width height" in mm,
            // such as "210 297". Orientation is stored separately and the size is not swapped
            // here.
            static const QList<QPair<QString, QPageSize::PageSizeId>> named = {
                {QStringLiteral("a3"), QPageSize::A3}, {QStringLiteral("a4"), QPageSize::A4},
                {QStringLiteral("a5"), QPageSize::A5}, {QStringLiteral("b5"), QPageSize::B5},
                {QStringLiteral("letter"), QPageSize::Letter}};
            for (const auto &paper : named) {
                if (paper.first == value.toLower()) {
                    m_layout.paper = QPageSize::size(paper.second, QPageSize::Millimeter);
                    return;
                }
            }
            const QList<double> size = numbers(value, 2, QStringLiteral("paper"));
            if (size[0] <= 0 || size[1] <= 0)
                fail(QStringLiteral("paper 的宽和高应大于 0"));
            m_layout.paper = QSizeF(size[0], size[1]);
        } else if (key == QLatin1String("orientation")) {
            if (value.toLower() == QLatin1String("portrait"))
                m_layout.landscape = false;
            else if (value.toLower() == QLatin1String("landscape"))
                m_layout.landscape = true;
            else
                fail(QStringLiteral("orientation 应为 portrait 或 landscape"));
        } else if (key == QLatin1String("margins")) {
            const QList<double> m = numbers(value, 4, QStringLiteral("margins"));
            for (double margin : m) {
                if (margin < 0)
                    fail(QStringLiteral("margins 不能为负数"));
            }
            // The four numbers go to QMarginsF in its order: left, top, right, bottom.
            m_layout.margins = QMarginsF(m[0], m[1], m[2], m[3]);
        } else if (key == QLatin1String("font")) {
            // Built on the current report font, so a second font key adds another family in front
            // of the first.
            m_layout.font = font(value, m_layout.font);
        } else {
            fail(QStringLiteral("[report] 中没有 \"%1\"").arg(key));
        }
    }

    void bandKey(const QString &key, const QString &value)
    {
        // Keys valid only for certain kinds, such as dataset on a master data band, get the same
        // "no such key" error on any other kind. height is accepted on every kind, children
        // included.
        ReportBand &band = currentBand();
        if (key == QLatin1String("height")) {
            band.height = positive(value, QStringLiteral("height"));
        } else if (key == QLatin1String("dataset") && band.kind == ReportBand::Kind::MasterData) {
            band.dataset = value;
        } else if (key == QLatin1String("condition") && band.kind == ReportBand::Kind::GroupHeader) {
            band.condition = expression(value, key);
        } else if (key == QLatin1String("rowsperpage") && band.kind == ReportBand::Kind::MasterData) {
            band.rowsPerPage = expression(value, key);
        } else {
            fail(QStringLiteral("这种带区没有 \"%1\"").arg(key));
        }
    }

    static std::shared_ptr<const ReportExpression> expression(const QString &value, const QString &key)
    {
        QString message;
        std::shared_ptr<const ReportExpression> parsed = ReportExpression::parse(value, &message);
        if (!parsed)
            fail(QStringLiteral("%1 有误: %2").arg(key, message));
        return parsed;
    }

    void objectKey(const QString &key, const QString &value)
    {
        // Keys are applied as they come, so a repeated key overwrites the earlier value.
        ReportObject &o = m_object;
        const bool isText = o.kind == ReportObject::Kind::Text;
        // Every kind except Line is placed with rect; lines use from and to instead.
        const bool hasRect = o.kind != ReportObject::Kind::Line;
        if (key == QLatin1String("rect") && hasRect) {
            o.rect = rect(value);
            m_sawRect = true;
        } else if ((key == QLatin1String("from") || key == QLatin1String("to")) && !hasRect) {
            const QList<double> p = numbers(value, 2, key);
            if (key == QLatin1String("from")) {
                o.line.setP1(QPointF(p[0], p[1]));
                m_sawFrom = true;
            } else {
                o.line.setP2(QPointF(p[0], p[1]));
                m_sawTo = true;
            }
        } else if (key == QLatin1String("text") && isText) {
            QString message;
            // Unescaped first, so a backslash-n in the template becomes a line break in the text.
            if (!ReportText::parse(unescape(value), &o.text, &message))
                fail(message);
        } else if (key == QLatin1String("font") && isText) {
            // Based on the report font, not on this object's font, so a second font key replaces
            // the first instead of building on it.
            o.font = font(value, m_layout.font);
        } else if (key == QLatin1String("align") && isText) {
            const QString word = value.toLower();
            // align keeps the vertical bits and valign keeps the horizontal bits, so the two keys
            // may come in either order.
            const Qt::Alignment vertical = o.alignment & Qt::AlignVertical_Mask;
            if (word == QLatin1String("left"))
                o.alignment = Qt::AlignLeft | vertical;
            else if (word == QLatin1String("center"))
                o.alignment = Qt::AlignHCenter | vertical;
            else if (word == QLatin1String("right"))
                o.alignment = Qt::AlignRight | vertical;
            else
                fail(QStringLiteral("align 应为 left、center 或 right"));
        } else if (key == QLatin1String("valign") && isText) {
            const QString word = value.toLower();
            const Qt::Alignment horizontal = o.alignment & Qt::AlignHorizontal_Mask;
            if (word == QLatin1String("top"))
                o.alignment = Qt::AlignTop | horizontal;
            else if (word == QLatin1String("middle"))
                o.alignment = Qt::AlignVCenter | horizontal;
            else if (word == QLatin1String("bottom"))
                o.alignment = Qt::AlignBottom | horizontal;
            else
                fail(QStringLiteral("valign 应为 top、middle 或 bottom"));
        } else if (key == QLatin1String("frame") && isText) {
            // Starts from no sides. "none" adds nothing, "left top" gives two sides, and an empty
            // value gives none.
            o.frameSides = 0;
            static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
            for (const QString &side : value.toLower().split(separators, Qt::SkipEmptyParts)) {
                if (side == QLatin1String("all"))
                    o.frameSides |= ReportObject::All;
                else if (side == QLatin1String("left"))
                    o.frameSides |= ReportObject::Left;
                else if (side == QLatin1String("top"))
                    o.frameSides |= ReportObject::Top;
                else if (side == QLatin1String("right"))
                    o.frameSides |= ReportObject::Right;
                else if (side == QLatin1String("bottom"))
                    o.frameSides |= ReportObject::Bottom;
                else if (side != QLatin1String("none"))
                    fail(QStringLiteral("frame 应为 none、all 或 left top right bottom 的组合"));
            }
        } else if ((key == QLatin1String("width") && !isText && o.kind != ReportObject::Kind::Picture)
                   || (key == QLatin1String("framewidth") && isText)) {
            // width on lines and frames and framewidth on text both set lineWidth; pictures take
            // neither.
            o.lineWidth = positive(value, key);
        } else if (key == QLatin1String("wrap") && isText) {
            o.wrap = yesNo(value, key);
        } else if (key == QLatin1String("numberformat") && isText) {
            // Only numberformat is validated here; dateformat is stored as written.
            if (!ReportValue::isValidNumberPattern(value))
                fail(QStringLiteral("numberformat 应形如 0、0.00 或 #,##0.00"));
            o.numberFormat = value;
        } else if (key == QLatin1String("dateformat") && isText) {
            o.dateFormat = value;
        } else if (key == QLatin1String("file") && o.kind == ReportObject::Kind::Picture) {
            o.file = value;
        } else {
            fail(QStringLiteral("这种对象没有 \"%1\"").arg(key));
        }
    }

    void finishObject()
    {
        // Outside an object section there is nothing pending.
        if (m_section != Section::Object)
            return;
        const int line = m_line;
        // Required-key failures report the line where the object's section began; m_line is
        // restored only when all checks pass.
        m_line = m_object.sourceLine;
        if (m_object.kind == ReportObject::Kind::Line && !(m_sawFrom && m_sawTo))
            fail(QStringLiteral("线条需要 from 和 to"));
        if (m_object.kind != ReportObject::Kind::Line && !m_sawRect)
            fail(QStringLiteral("对象需要 rect"));
        if (m_object.kind == ReportObject::Kind::Picture && m_object.file.isEmpty())
            fail(QStringLiteral("图片需要 file"));
        m_line = line;
        currentBand().objects.append(m_object);
        // Keys from here on belong to the band until the next section.
        m_section = Section::Band;
    }

    void checkBand(const ReportBand &band)
    {
        // Fails on any band or child whose height is not above zero, using that band's own line.
        m_line = band.sourceLine;
        if (band.height <= 0)
            fail(QStringLiteral("带区需要 height"));
        for (const ReportBand &child : band.children)
            checkBand(child);
    }

    // A group header prints before its rows: no sum of them exists yet.
    void checkNoAggregate(const ReportBand &band)
    {
        for (const ReportObject &object : band.objects) {
            object.text.forEachExpression([&](const ReportExpression &e) {
                if (e.isAggregate()) {
                    m_line = object.sourceLine;
                    fail(QStringLiteral("分组头中不能用 %1, 该组还没有打印").arg(e.name()));
                }
            });
        }
        for (const ReportBand &child : band.children)
            checkNoAggregate(child);
    }

    void finish()
    {
        // Each kind is removed when first seen, so a second band of the same kind reaches the fail
        // below. Group headers and footers may repeat.
        QList<ReportBand::Kind> single = {ReportBand::Kind::ReportTitle, ReportBand::Kind::PageHeader,
                                          ReportBand::Kind::ColumnHeader, ReportBand::Kind::MasterData,
                                          ReportBand::Kind::PageFooter, ReportBand::Kind::Summary};
        QStringList groups;
        for (const ReportBand &band : m_layout.bands) {
            checkBand(band);
            if (single.contains(band.kind)) {
                single.removeOne(band.kind);
            } else if (band.kind == ReportBand::Kind::GroupHeader || band.kind == ReportBand::Kind::GroupFooter) {
                // fine, checked below
            } else {
                fail(QStringLiteral("这种带区只能有一个"));
            }
            if (band.kind == ReportBand::Kind::GroupHeader) {
                if (band.name.isEmpty())
                    fail(QStringLiteral("分组头需要名称: [band groupHeader 名称]"));
                if (!band.condition)
                    fail(QStringLiteral("分组头需要 condition"));
                checkNoAggregate(band);
                // Group names are compared in lower case, so "G" and "g" count as duplicates.
                if (groups.contains(band.name.toLower()))
                    fail(QStringLiteral("分组 \"%1\" 重复").arg(band.name));
                groups.append(band.name.toLower());
            }
        }
        // Run after every header is collected, so a footer may come before its header in the file.
        for (const ReportBand &band : m_layout.bands) {
            m_line = band.sourceLine;
            if (band.kind == ReportBand::Kind::GroupFooter && !groups.contains(band.name.toLower()))
                fail(QStringLiteral("分组尾 \"%1\" 没有同名的分组头").arg(band.name));
            // Any group band, header or footer, requires a master data band somewhere in the
            // layout.
            if ((band.kind == ReportBand::Kind::GroupHeader || band.kind == ReportBand::Kind::GroupFooter)
                && !m_layout.band(ReportBand::Kind::MasterData))
                fail(QStringLiteral("分组需要主数据带区"));
        }
    }

    ReportLayout m_layout;
    Section m_section = Section::None;
    // The object being built; it exists only while m_section is Object.
    ReportObject m_object;
    bool m_sawReport = false;
    // True after a child band section, so currentBand routes keys and objects to the last child.
    bool m_inChild = false;
    bool m_sawRect = false;
    bool m_sawFrom = false;
    bool m_sawTo = false;
    // 1-based line number used in error messages.
    int m_line = 0;
};

} // namespace

ReportResult ReportTemplateParser::parse(const QString &text, ReportLayout *layout)
{
    try {
        *layout = Reader().read(text);
        return ReportResult::success();
    } catch (const ParseError &e) {
        return ReportResult::failure(e.message);
    }
}

ReportResult ReportTemplateParser::parseFile(const QString &path, ReportLayout *layout)
{
    // Through HeldFiles: a user may pick any file as a template, the set's own among them.
    QFile file(path);
    QString why;
    if (!HeldFiles::open(file, QIODevice::ReadOnly, &why)) {
        // An open that fails with errno EBUSY gets HeldFiles' own message; other failures give the
        // path and the reason HeldFiles returned.
        if (errno == EBUSY)
            return ReportResult::failure(HeldFiles::pickedFileText(path));
        return ReportResult::failure(QStringLiteral("打开报表模板 %1 失败: %2").arg(path, why));
    }
    const QByteArray bytes = file.readAll();
    // The whole file is decoded at once; any invalid UTF-8 sequence sets hasError and rejects the
    // file.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return ReportResult::failure(QStringLiteral("报表模板 %1 已损坏: 不是 UTF-8 文本").arg(path));
    const ReportResult result = parse(text, layout);
    if (!result)
        return ReportResult::failure(QStringLiteral("报表模板 %1 有误, %2").arg(QFileInfo(path).fileName(), result.error()));
    return result;
}

} // namespace qwn
