/*
 * Builds the widgets and helpers the till's tabs share: focus-highlighted entry boxes, list grids,
 * captioned box layouts, star-masked boxes, trimmed settings access and the near-expiry row
 * colour. The large total label keeps its 20-point bold font only for size hints and paints its
 * text with totalFont. totalFont steps the size down until the present figure fits the label's
 * contents width, stopping at 11 points.
 */
#include "selling/TillWidgets.h"

#include "common/IniFile.h"
#include "common/ServerTime.h"
#include "data/ClientDataSet.h"
#include "common/widgets/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "selling/RetailTill.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

namespace qwn {

QLineEdit *tillEntryBox(const char *name, QWidget *parent, const QString &text, bool readOnly)
{
    auto *box = named<QLineEdit>(name, parent, text);
    box->setReadOnly(readOnly);
    box->setStyleSheet(QStringLiteral("QLineEdit:focus { background: aqua; }"));
    return box;
}

namespace {

constexpr int kTotalPoints = 20;
// The smallest type a total takes, and the widest figure it must show whole in it: a bill of
// 9,999,999.99, or a change that far below zero.
constexpr int kSmallestTotalPoints = 11;
const QString kWidestTotal = QStringLiteral("-9999999.99");

// A large total that draws its figure in the type that fits the label's width.
class TotalLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // The minimum width is the widest figure at 11 points plus the horizontal margins, so a layout
    // does not squeeze the label below the width that totalFont's last step needs for it; the
    // height comes from QLabel.
    QSize minimumSizeHint() const override
    {
        QFont smallest = font();
        smallest.setPointSize(kSmallestTotalPoints);
        const QMargins margins = contentsMargins();
        return {QFontMetrics(smallest).horizontalAdvance(kWidestTotal) + margins.left() + margins.right(), QLabel::minimumSizeHint().height()};
    }
    QSize sizeHint() const override
    {
        // Room for a bill of four digits before the point in the large type where the till has it.
        const QMargins margins = contentsMargins();
        return {QFontMetrics(font()).horizontalAdvance(QStringLiteral("9999.99")) + margins.left() + margins.right(), QLabel::sizeHint().height()};
    }

protected:
    // Draws in totalFont instead of the label's own font, so the drawn size follows the present
    // text and width while the 20-point font keeps governing sizeHint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(totalFont(this));
        style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), text(), foregroundRole());
    }
};

} // namespace

QLabel *totalLabel(const char *name, QWidget *parent, const QString &colour)
{
    // The label starts at "0.00"; the 20-point bold font set below is what sizeHint measures
    // "9999.99" in.
    auto *label = new TotalLabel(QStringLiteral("0.00"), parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSize(kTotalPoints);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

QFont totalFont(const QLabel *label)
{
    QFont font = label->font();
    const int room = label->contentsRect().width();
    // Tries 20 down to 12 points and returns the first size at which the text fits; for example, a
    // figure that first fits at 16 points returns 16.
    for (int points = kTotalPoints; points > kSmallestTotalPoints; --points) {
        font.setPointSize(points);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= room)
            return font;
    }
    // Reached when nothing from 12 up fits, and returns 11 even if the text is still wider than
    // the room.
    font.setPointSize(kSmallestTotalPoints);
    return font;
}

QLabel *emptyListLabel(const char *name, QWidget *parent)
{
    auto *label = named<QLabel>(name, parent, QStringLiteral("未找到可销售的药品,请重新查询!"));
    label->setStyleSheet(QStringLiteral("background: red; color: white; padding: 4px;"));
    label->hide();
    return label;
}

DataGrid *listGrid(const char *name, QWidget *parent, ClientDataSet *rows, bool titleSort)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setDataSet(rows);
    grid->setMultiSelect(false);
    grid->setTitleSort(titleSort);
    return grid;
}

void addCaptionedBoxes(QGridLayout *grid, QWidget *group, const QList<std::pair<QString, QWidget *>> &boxes)
{
    // For example, index 5 goes to row 1, with its caption in column 2 and its box in column 3;
    // each row holds four pairs across eight columns.
    for (int i = 0; i < boxes.size(); ++i) {
        grid->addWidget(new QLabel(boxes.at(i).first, group), i / 4, (i % 4) * 2);
        grid->addWidget(boxes.at(i).second, i / 4, (i % 4) * 2 + 1);
    }
}

void maskWithStars(QLineEdit *box)
{
    // The rule is appended to the existing style sheet, so the aqua focus background set by
    // tillEntryBox is kept.
    box->setStyleSheet(box->styleSheet() + QStringLiteral(" QLineEdit { lineedit-password-character: 42; }"));
    box->setEchoMode(QLineEdit::Password);
    // A box not yet polished takes its mask character only from a style change.
    box->ensurePolished();
    QEvent styleChanged(QEvent::StyleChange);
    QCoreApplication::sendEvent(box, &styleChanged);
}

QString tillSetting(const char *section, const char *key)
{
    return readIniItem(QLatin1String(section), QLatin1String(key)).trimmed();
}

void storeTillSetting(const char *section, const char *key, const QString &value)
{
    writeIniItem(QLatin1String(section), QLatin1String(key), value);
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are ignored; empty, non-integer or out-of-range text fails toInt and
    // gives nullopt.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool stockQuantityShown()
{
    // Any value other than exactly "0" shows the quantity, and that includes an empty value.
    return tillSetting("system", "RetailInstockTotalVisible") != QLatin1String("0");
}

QColor TillExpiry::warnColour(const ClientDataSet *rows, int row) const
{
    // Gives no colour when warning days are unset or the opening time is invalid. A row outside
    // the data set also gets none, while zero warning days still go on to the check.
    if (!warnDays || !openedAt.isValid() || row < 0 || row >= rows->recordCount())
        return QColor();
    // Takes this row's ValidTime as the server writes it, and nearExpiry judges it against the
    // moment the till opened.
    const QDateTime valid = dateTimeFromServerValue(rows->text(row, rows->fieldIndex(QStringLiteral("ValidTime"))));
    return nearExpiry(valid, openedAt, *warnDays) ? QColor(Qt::red) : QColor();
}

} // namespace qwn
