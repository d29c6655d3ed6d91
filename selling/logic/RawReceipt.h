#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

// One line of a receipt's body as the bill list shows it.
struct ReceiptLine
{
    QString drugName;
    QString drugSpec;
    QString passelNo;
    QString manufacturer;
    double amount = 0;
    double price = 0;
    double money = 0; // the amount printed on the figures line
};

// What a raw receipt of 32 printer columns is made from. The tills differ only in the title
// word, the labels of the amount and cash lines, and whether the Chinese-medicine body, the
// special-price totals and the serial apply.
struct RawReceipt
{
    // The till's own words.
    QString titleWord = QStringLiteral("零售单");
    QString dueLabel = QStringLiteral("应付:");
    QString cashLabel = QStringLiteral("实收:");
    bool herbalApplies = true;
    bool specialTotalsApply = true;
    bool serialApplies = true;
    // A return's open lines are positive; its receipt prints the quantities and amounts with "-".
    bool negated = false;

    QString companyName;
    QString companyAddress;
    QString companyTel;
    QString userId;
    QString billNo;
    QString serial;
    QDateTime serverTime;
    bool member = false;
    QString cardText;

    bool herbal = false;        // the Chinese-medicine switch
    int doses = 1;
    bool passelNoManu = false;  // packing, batch and manufacturer on the lines
    int priceDecimals = 2;      // 2 to 4
    QList<ReceiptLine> lines;

    // The cash panel's texts, so the receipt shows what the screen shows.
    QString totalBefore;
    QString totalAfter;
    QString cash;
    QString change;
    QString itemCount;
    double saved = 0;           // 已优惠: the bill at its ordinary prices less 应付 (BillTotals::saved)
    bool printTotals = false;
    QString specialTotal;
    QString ordinaryTotal;

    bool printMemberInfo = false;
    int memberCountPoint = 0;
    double memberConsume = 0;

    QStringList footers;
    int feedLines = 4;
};

// The receipt's lines; *memberPoints gets the accumulated points when they are printed.
QStringList rawReceiptLines(const RawReceipt &receipt, int *memberPoints = nullptr);

// The reprint of a posted bill: its lines as posted (amounts after discount).
struct RawReprint
{
    QString titleWord = QStringLiteral("零售单");
    QString companyName;
    QString companyAddress;
    QString companyTel;
    QString userId;
    QString billNo;
    QDateTime serverTime;
    bool member = false;        // what the customer box shows at the moment of the reprint
    bool herbal = false;
    int nth = 1;                // 前1 .. 前9
    int lastDoses = 1;
    bool passelNoManu = false;
    int priceDecimals = 2;
    QList<ReceiptLine> lines;
    double quantity = 0;        // sum of the quantities
    double amount = 0;          // sum after discount
    QStringList footers;
    int feedLines = 4;
};

QStringList rawReprintLines(const RawReprint &reprint);

// The cashier handover on the receipt roll: the cashier, the moment and the day's figures.
struct RawHandover
{
    QString companyName;
    QString userId;
    QDateTime serverTime;
    QString takings;
    QString reversals;
    QString insurance;
    QString received; // takings less reversals and insurance
    int feedLines = 4;
};

QStringList rawHandoverLines(const RawHandover &handover);

// The lines as the receipt device takes them: GB18030, each ended by CR LF.
QByteArray receiptBytes(const QStringList &lines);

// Writes the work file (output.txt beside the program); false when it cannot be written.
bool writeReceiptFile(const QString &fileName, const QStringList &lines);

} // namespace qwn
