/*
 * Drives the TMsgShowFrm message box and the MessageService calls that show it. initTestCase calls
 * installMessageDialogs before any test runs. Most tests build a TMsgShowFrm, call setMessage,
 * show it, and then check its buttons, the Timer1 countdown, the ShowTime label, the Panel1 detail
 * and msgResult. Tests that go through ShowMsgBox or MessageService::box answer the modal dialog
 * from a callback that test::onNextModal registers before the blocking call. The last test queues
 * results in a ScriptedAnswerer and reads back what each call showed.
 */
#include "platform/services/MessageService.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/ScriptedAnswerer.h"
#include "common/widgets/MessageDialogs.h"
#include "common/widgets/TMsgShowFrm.h"
#include "tests/support/GuardedTest.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qwn;

class TestMessageBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void buttonsAndResults_data();
    void buttonsAndResults();
    void countdownEndsInDefault_data();
    void countdownEndsInDefault();
    void noCountdownWaits();
    void titleBarCloseGivesZero();
    void detailUnfoldsAndFolds();
    void buttonsStayInsideTheBox_data();
    void buttonsStayInsideTheBox();
    void showMsgBoxShowsTheDialog();
    void boxIsWideEnoughForItsTitle();
    void scriptedAnswerer();

private:
    static QStringList buttonNames(const TMsgShowFrm &box);
};

// Sorts the buttons by their x position so the list reads left to right as on screen, whatever
// order findChildren gives. Each entry is objectName=text, such as SB_OK=确 定.
QStringList TestMessageBox::buttonNames(const TMsgShowFrm &box)
{
    QList<QPushButton *> buttons = box.findChildren<QPushButton *>();
    std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    QStringList names;
    for (QPushButton *button : buttons)
        names << button->objectName() + QLatin1Char('=') + button->text();
    return names;
}

void TestMessageBox::initTestCase()
{
    installMessageDialogs();
}

// Each row gives the buttons a kind must show left to right, and the result each of them gives
// when pressed, in the same order. For example, kind -9 shows SB_YES, SB_NO and SB_CANCEL and
// gives 6, 7 and 2.
void TestMessageBox::buttonsAndResults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QList<int>>("results");
    QTest::newRow("-2") << -2 << QStringList{QStringLiteral("SB_OK=确 定")} << QList<int>{1};
    QTest::newRow("-3") << -3 << QStringList{QStringLiteral("SB_OK=确 定"), QStringLiteral("SB_CANCEL=取 消")}
                        << QList<int>{1, 2};
    QTest::newRow("-5") << -5 << QStringList{QStringLiteral("SB_YES=是(&Y)"), QStringLiteral("SB_NO=否(&N)")}
                        << QList<int>{6, 7};
    QTest::newRow("-9") << -9
                        << QStringList{QStringLiteral("SB_YES=退出并备份数据"), QStringLiteral("SB_NO=直接退出系统"),
                                       QStringLiteral("SB_CANCEL=取   消")}
                        << QList<int>{6, 7, 2};
}

void TestMessageBox::buttonsAndResults()
{
    QFETCH(int, kind);
    QFETCH(QStringList, buttons);
    QFETCH(QList<int>, results);
    // A new box for each press, because a click hides the box and fixes its result.
    for (int pressed = 0; pressed < results.size(); ++pressed) {
        TMsgShowFrm box;
        // The three captions show only for kind -9. The other kinds keep their own texts, as the
        // expected button lists show.
        box.setMessage(QStringLiteral("是否退出系统？"), QStringLiteral("提示"), QString(), kind, 1, 10,
                       QStringLiteral("退出并备份数据"), QStringLiteral("直接退出系统"), QStringLiteral("取   消"));
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("提示"));
        QCOMPARE(buttonNames(box), buttons);
        QList<QPushButton *> shown = box.findChildren<QPushButton *>();
        std::sort(shown.begin(), shown.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
        // Presses the button at the same left-to-right position as the expected result.
        QTest::mouseClick(shown.at(pressed), Qt::LeftButton);
        QCOMPARE(box.msgResult(), results.at(pressed));
        QVERIFY(box.isHidden());
    }
}

// Each row gives the result the box reports once its countdown runs out, with a default index of 1
// passed to setMessage. Kind -9 gives 2 both after 10 seconds and with a countdown of 0.
void TestMessageBox::countdownEndsInDefault_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("expected");
    QTest::newRow("-2") << -2 << 2 << 1;
    QTest::newRow("-3") << -3 << 2 << 2;
    QTest::newRow("-5") << -5 << 2 << 7;
    QTest::newRow("-7") << -7 << 2 << 1;
    QTest::newRow("-9, 10 seconds") << -9 << 10 << 2;
    QTest::newRow("-9, 0 seconds") << -9 << 0 << 2;
}

void TestMessageBox::countdownEndsInDefault()
{
    QFETCH(int, kind);
    QFETCH(int, seconds);
    QFETCH(int, expected);
    TMsgShowFrm box;
    box.setMessage(QStringLiteral("是否退出系统？"), QStringLiteral("提示"), QString(), kind, 1, seconds,
                   QStringLiteral("退出并备份数据"), QStringLiteral("直接退出系统"), QStringLiteral("取   消"));
    box.show();
    // Timer1 runs as soon as the box is shown, while ShowTime stays hidden until the first tick.
    QVERIFY(box.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    auto *showTime = box.findChild<QLabel *>(QStringLiteral("ShowTime"));
    QVERIFY(showTime->isHidden());

    // The countdown shows N, N-1, ... 0 on its ticks and closes on the tick that shows 0.
    for (int left = seconds; left >= 1; --left) {
        // timerTick is called directly instead of waiting for Timer1, so the test takes no real
        // time. With seconds = 2, the ticks show 2 and 1, and the third tick shows 0 and closes
        // the box. With 0 seconds the loop is skipped and the first tick closes it.
        box.timerTick();
        QVERIFY(box.isVisible());
        QVERIFY(showTime->isVisible());
        QCOMPARE(showTime->text(), QString::number(left));
        QCOMPARE(box.msgResult(), 0);
    }
    box.timerTick();
    QCOMPARE(showTime->text(), QStringLiteral("0"));
    QVERIFY(box.isHidden());
    QCOMPARE(box.msgResult(), expected);
    // Closing on the last tick also stops the timer.
    QVERIFY(!box.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
}

void TestMessageBox::noCountdownWaits()
{
    TMsgShowFrm box;
    // A countdown of -1 leaves Timer1 stopped and ShowTime hidden, so the box waits for a press.
    // The empty captions are not used by kind -5.
    box.setMessage(QStringLiteral("恢复数据库？"), QStringLiteral("提示"), QString(), -5, 1, -1, {}, {}, {});
    box.show();
    QVERIFY(!box.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QVERIFY(box.findChild<QLabel *>(QStringLiteral("ShowTime"))->isHidden());
}

void TestMessageBox::titleBarCloseGivesZero()
{
    TMsgShowFrm box;
    box.setMessage(QStringLiteral("是否退出系统？"), QStringLiteral("提示"), QString(), -9, 1, 10,
                   QStringLiteral("退出并备份数据"), QStringLiteral("直接退出系统"), QStringLiteral("取   消"));
    box.show();
    // close() is accepted. Its result of 0 tells a title-bar close apart from any button, and the
    // countdown is stopped as well.
    QVERIFY(box.close());
    QCOMPARE(box.msgResult(), 0);
    QVERIFY(!box.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
}

void TestMessageBox::detailUnfoldsAndFolds()
{
    TMsgShowFrm box;
    // A non-empty detail text brings the SB_OPTION button, and no countdown runs.
    box.setMessage(QStringLiteral("导入完成"), QStringLiteral("提示"), QStringLiteral("第3行：编号重复"), -7, 0, -1, {}, {}, {});
    box.show();
    auto *panel = box.findChild<QWidget *>(QStringLiteral("Panel1"));
    auto *option = box.findChild<QPushButton *>(QStringLiteral("SB_OPTION"));
    QCOMPARE(option->text(), QStringLiteral("详细>>>"));
    QVERIFY(panel->isHidden());
    // The folded height is kept so the second click can be checked to restore it exactly.
    const int folded = box.height();

    QTest::mouseClick(option, Qt::LeftButton);
    QVERIFY(box.isVisible());
    QVERIFY(panel->isVisible());
    // Unfolding grows the box enough to hold the whole panel inside its rect.
    QVERIFY(box.height() > folded);
    QVERIFY(box.rect().contains(panel->geometry()));

    QTest::mouseClick(option, Qt::LeftButton);
    QVERIFY(box.isVisible());
    QVERIFY(panel->isHidden());
    QCOMPARE(box.height(), folded);
    // Folding and unfolding neither closes the box nor sets a result.
    QCOMPARE(box.msgResult(), 0);
}

void TestMessageBox::buttonsStayInsideTheBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");
    // Long enough to wrap at the 400-pixel width the long rows expect.
    const QString longText = QStringLiteral("当前单据还有没有保存的药品明细，退出前请选择是放弃这些明细直接退出，还是把它们存入草稿以后再提取继续编辑");
    // Every kind is checked once with a short text and once with a wrapping text.
    for (int kind : {-2, -3, -5, -7, -9}) {
        QTest::addRow("kind %d, short", kind) << kind << QStringLiteral("退出？") << false;
        QTest::addRow("kind %d, long", kind) << kind << longText << true;
    }
}

void TestMessageBox::buttonsStayInsideTheBox()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, wraps);
    TMsgShowFrm box;
    box.setMessage(text, QStringLiteral("提示"), QString(), kind, 1, -1, QStringLiteral("返   回"),
                   QStringLiteral("放弃保存退出"), QStringLiteral("退出并存入草稿"));
    box.show();
    auto *label = box.findChild<QLabel *>(QStringLiteral("LabMsg"));
    if (wraps) {
        // Only the long text fixes the width at 400 and turns on word wrap. A short text is
        // checked for layout alone.
        QCOMPARE(box.width(), 400);
        QVERIFY(label->wordWrap());
    }
    QVERIFY(box.rect().contains(label->geometry()));
    // Every button must lie inside the box and below the label's bottom edge. The failure message
    // names the button.
    for (QPushButton *button : box.findChildren<QPushButton *>()) {
        QVERIFY2(box.rect().contains(button->geometry()), qPrintable(button->objectName()));
        QVERIFY(button->y() > label->geometry().bottom());
    }
}

void TestMessageBox::showMsgBoxShowsTheDialog()
{
    // Registered before ShowMsgBox, which blocks until the dialog closes. The callback presses
    // SB_NO, which gives 7, as in buttonsAndResults.
    test::onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("MsgShowFrm"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("提示"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("SB_NO")), Qt::LeftButton);
    });
    QCOMPARE(ShowMsgBox(QStringLiteral("是否退出系统？"), QStringLiteral("提示"), QString(), -9, 1, 10,
                        QStringLiteral("退出并备份数据"), QStringLiteral("直接退出系统"), QStringLiteral("取   消")),
             7);

    // Closing the dialog without pressing a button makes an OkCancel box report MsgCancel.
    test::onNextModal([](QWidget *dialog) { dialog->close(); });
    QCOMPARE(MessageService::box(QStringLiteral("你确实要清除所有的日志？"), QStringLiteral("注意"),
                                 MessageButtons::OkCancel, MessageIcon::Question),
             int(MsgCancel));
}

void TestMessageBox::boxIsWideEnoughForItsTitle()
{
    const QString title = QStringLiteral("岚川素QWN6100药品经营管理系统[V8.12]已经在运行中");
    int width = 0;
    test::onNextModal([&width](QWidget *dialog) {
        width = dialog->width();
        dialog->close();
    });
    MessageService::box(QStringLiteral("好"), title, MessageButtons::Ok, MessageIcon::None);
    // The title's text and the frame's icon and buttons beside it.
    const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
    // Allows 100 pixels for the frame's icon and buttons beside the title text.
    QVERIFY2(width >= titleWidth + 100, qPrintable(QStringLiteral("%1 < %2 + 100").arg(width).arg(titleWidth)));
}

void TestMessageBox::scriptedAnswerer()
{
    test::ScriptedAnswerer answers;
    // Answers are used in order. The information box below takes none of them, so MsgYes goes to
    // ShowMsgBox, which returns 6, and MsgCancel makes confirm return false.
    answers.answer(MsgYes);
    answers.answer(MsgCancel);

    MessageService::information(QStringLiteral("保存成功！"));
    QCOMPARE(ShowMsgBox(QStringLiteral("是否退出系统？"), QStringLiteral("提示"), QString(), -9, 1, 10,
                        QStringLiteral("退出并备份数据"), QStringLiteral("直接退出系统"), QStringLiteral("取   消")),
             6);
    QVERIFY(!MessageService::confirm(QStringLiteral("你确实要清除所有的日志？"), QStringLiteral("注意")));

    // No queued answer is left over, and all three calls were recorded in the order they were
    // made.
    QCOMPARE(answers.pendingAnswers(), 0);
    QCOMPARE(answers.texts(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("是否退出系统？"),
                                           QStringLiteral("你确实要清除所有的日志？")}));
    // The second record is the ShowMsgBox call. It keeps the MsgShowFrm style, its three captions
    // and the 10-second countdown.
    const auto &exitQuestion = answers.shown().at(1);
    QCOMPARE(exitQuestion.request.style, MessageRequest::Style::MsgShowFrm);
    QCOMPARE(exitQuestion.buttons(), (QStringList{QStringLiteral("退出并备份数据"), QStringLiteral("直接退出系统"),
                                                  QStringLiteral("取   消")}));
    QCOMPARE(exitQuestion.request.countdownSeconds, 10);
    // The information call passed no caption, yet its record shows 提示, and its result is MsgOk
    // without any queued answer.
    QCOMPARE(answers.shown().at(0).caption(), QStringLiteral("提示"));
    QCOMPARE(answers.shown().at(0).result, int(MsgOk));
    // confirm shows OK and Cancel buttons with the question icon.
    QCOMPARE(answers.last().buttons(), (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
    QCOMPARE(answers.last().request.icon, MessageIcon::Question);
}

QWN_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
