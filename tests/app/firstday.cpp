// The README's first start and first day walked as a new shop walks them, in the main window of a
// fresh installation: the database login, a new account set and the administrator's logon; every
// menu path it names is followed from the menu bar, every window it opens is looked for the
// captions, pages and buttons the README names and pictured, and the new user's work is done in the
// windows: a warehouse, an employee, the user's sale warehouse and member-price right with a new
// logon, a member and a member's sale at the till, a loss bill with the employee as its handler, a
// backup and its restore. A supplier and a drug approved for sale are entered in their windows; the stock-in's
// batch is put in as its posting leaves it.
// Prints one line per step, ok or what was missing, and every message a box showed. Not a test:
// run through tests/firstday.sh under Xvfb; writes PNG files into the folder given.
#include "app/ApplicationLook.h"
#include "app/TfrmMain.h"
#include "common/IniFile.h"
#include "common/widgets/MessageDialogs.h"
#include "data/SocketConnection.h"
#include "tests/app/ScreenPictures.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/widgets/ModalDriver.h"
#include "masterdata/TfrmfindDrug.h"
#include "platform/grid/DataGrid.h"
#include <QListWidget>
#include <QFileDialog>
#include <vector>
#include <QCheckBox>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <memory>

using namespace qwn;

namespace {

// Folder the pictures are saved in: argv[1] when given, otherwise "firstday".
QString g_folder;
// Count of steps and lookups reported missing; a non-zero count makes main return 1.
int g_missing = 0;

using pictures::settle;

// Saves every picture into g_folder, so callers give only a name.
void shoot(const QString &name)
{
    pictures::shoot(g_folder, name);
}

// Removes the '&' mnemonic markers and the outer blanks, so "确 定(&O)" becomes "确 定(O)".
QString plain(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}

// The action at the end of a menu path from the menu bar.
QAction *followPath(TfrmMain &main, const QStringList &path)
{
    // Starts from the menu bar's actions and goes down one menu for each step of the path. It
    // returns null as soon as a step has no matching action.
    QList<QAction *> level = main.menuBar()->actions();
    QAction *found = nullptr;
    for (const QString &step : path) {
        found = nullptr;
        for (QAction *action : level) {
            // A step matches once the mnemonic is removed and one trailing "(X)" capital-letter
            // key is cut off. For example, "系统(&S)" becomes "系统(S)" and then "系统". "销售退货(...)"
            // keeps its "(...)" because that is not a capital letter.
            if (plain(action->text()).remove(QRegularExpression(QStringLiteral("\\([A-Z]\\)$"))) == step) {
                found = action;
                break;
            }
        }
        if (!found)
            return nullptr;
        // An action without a submenu leaves an empty level. Any further step then finds nothing,
        // and the function returns null.
        level = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

// Every text a user reads in the widget: captions, buttons, group titles, pages, column titles.
QStringList textsOf(QWidget *root)
{
    // The window title comes first, followed by every descendant's button, label and group-box
    // texts.
    QStringList texts{plain(root->windowTitle())};
    for (auto *w : root->findChildren<QAbstractButton *>())
        texts << plain(w->text());
    for (auto *w : root->findChildren<QLabel *>())
        texts << plain(w->text());
    for (auto *w : root->findChildren<QGroupBox *>())
        texts << plain(w->title());
    for (auto *w : root->findChildren<QTabWidget *>()) {
        for (int i = 0; i < w->count(); ++i)
            texts << plain(w->tabText(i));
    }
    for (auto *w : root->findChildren<QTableView *>()) {
        // A table view without a model has no column titles to read, so it is skipped.
        if (!w->model())
            continue;
        for (int c = 0; c < w->model()->columnCount(); ++c)
            texts << plain(w->model()->headerData(c, Qt::Horizontal).toString());
    }
    return texts;
}

// Prints one "ok" or "MISSING" line per step. Only a non-empty list counts towards g_missing.
void report(const QString &step, const QStringList &missing)
{
    if (missing.isEmpty()) {
        std::printf("ok      %s\n", qPrintable(step));
        return;
    }
    ++g_missing;
    std::printf("MISSING %s: %s\n", qPrintable(step), qPrintable(missing.join(QStringLiteral(" | "))));
}

QStringList itemsOf(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// A wanted text counts as seen if any text on screen contains it. For example, wanted "确 定" is
// found in a button reading "确 定(O)", but "密码" is not found in "密    码".
QStringList missingIn(QWidget *root, const QStringList &wanted)
{
    const QStringList texts = textsOf(root);
    QStringList missing;
    for (const QString &w : wanted) {
        bool seen = false;
        for (const QString &t : texts)
            seen = seen || t == w || t.startsWith(w) || t.contains(w);
        if (!seen)
            missing << w;
    }
    return missing;
}

// Follows the path, opens its window (an MDI window or a modal dialog), looks for the texts,
// pictures it and closes it; `work` runs on it first when given.
void visit(TfrmMain &main, const QStringList &path, const QStringList &wanted, const QString &picture,
           const std::function<void(QWidget *)> &work = {})
{
    // The step name is the path itself, for example "系统维护 > 系统参数设置".
    const QString step = path.join(QStringLiteral(" > "));
    QAction *action = followPath(main, path);
    if (!action) {
        report(step, {QStringLiteral("(no such menu path)")});
        return;
    }
    if (!action->isEnabled()) {
        report(step, {QStringLiteral("(menu item disabled)")});
        return;
    }
    // A modal dialog opened by the action blocks inside trigger(), so a timer running in the
    // dialog's own event loop is the only way to reach it.
    bool modalSeen = false;
    const auto inspect = [&](QWidget *window) {
        report(step, missingIn(window, wanted));
        shoot(picture);
        if (work)
            work(window);
    };
    QTimer poll;
    // The modal widget that is already open is remembered, so that only a newly opened dialog is
    // inspected. Message boxes are left to answerMessages.
    QWidget *const before = QApplication::activeModalWidget();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before || !modal->isVisible() || qobject_cast<QMessageBox *>(modal))
            return;
        poll.stop();
        modalSeen = true;
        inspect(modal);
        // The work may already have closed the dialog, or it may have a child dialog on top, so
        // the dialog is closed only if it is still the active modal.
        if (QApplication::activeModalWidget() == modal)
            modal->close();
    });
    poll.start(50);
    // The sub-window count is taken before triggering. A menu item that merely activates a window
    // that is already open is then reported as "no window opened".
    const int opened = main.mdiArea()->subWindowList().size();
    action->trigger();
    settle(500);
    // For a modal dialog, trigger() returns only after the dialog has closed. For an MDI window,
    // it returns at once and the settle lets the window paint.
    poll.stop();
    if (modalSeen)
        return;
    QMdiSubWindow *sub = main.mdiArea()->activeSubWindow();
    if (!sub || main.mdiArea()->subWindowList().size() == opened) {
        report(step, {QStringLiteral("(no window opened)")});
        return;
    }
    inspect(sub->widget());
    // Every sub-window is closed, not only the visited one, so each visit starts from an empty MDI
    // area and the count above stays meaningful.
    for (QMdiSubWindow *w : main.mdiArea()->subWindowList())
        w->close();
    settle(200);
}


// Runs handler on the next modal dialog other than a message box once it shows (a poll of its own,
// stopped when the dialog is served or when the returned guard goes).
std::unique_ptr<QTimer> whenDialog(std::function<void(QWidget *)> handler)
{
    // The caller owns the timer. When the returned pointer is destroyed, the poll stops, so a
    // guard that is thrown away at once serves nothing. The dialog must open after this call,
    // because the modal widget open now is ignored, and the handler runs at most once because the
    // timer stops before calling it.
    auto poll = std::make_unique<QTimer>();
    QWidget *const before = QApplication::activeModalWidget();
    QTimer *raw = poll.get();
    QObject::connect(raw, &QTimer::timeout, raw, [raw, before, handler = std::move(handler)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before || !modal->isVisible() || qobject_cast<QMessageBox *>(modal))
            return;
        raw->stop();
        handler(modal);
    });
    poll->start(50);
    return poll;
}

// Texts of the message boxes, in the order they appeared. Their count numbers the pictures, and
// the restore check searches these texts.
QStringList g_messages;
// Keeps guards alive after the handler that made them has returned. Otherwise they would stop
// before their dialog shows.
std::vector<std::unique_ptr<QTimer>> g_guards;

// Every message box is pictured, written down and answered with its first button, as a user who
// reads it and goes on.
void answerMessages()
{
    // The timer is parented to the application and runs for the whole program, so message boxes
    // are answered in every step.
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("seen").toBool())
            return;
        // A box stays active for a while after its button is clicked. The "seen" mark stops the
        // next tick from recording and picturing it a second time.
        box->setProperty("seen", true);
        g_messages << box->text();
        std::printf("        message: %s\n", qPrintable(box->text().simplified()));
        // The pictures are named msg-01, msg-02 and so on, from the message count padded to two
        // digits.
        shoot(QStringLiteral("msg-%1").arg(g_messages.size(), 2, 10, QLatin1Char('0')));
        // A box with a default button is answered by clicking it; a box without one is closed.
        if (box->defaultButton())
            box->defaultButton()->click();
        else
            box->close();
    });
    poll->start(100);
}

// Returns the first visible button whose plain text matches exactly. A miss is printed, counted,
// and returned as null.
QAbstractButton *buttonOf(QWidget *root, const QString &text)
{
    for (auto *b : root->findChildren<QAbstractButton *>()) {
        if (plain(b->text()) == text && b->isVisible())
            return b;
    }
    std::printf("MISSING button %s\n", qPrintable(text));
    ++g_missing;
    return nullptr;
}

void click(QWidget *root, const QString &text)
{
    if (QAbstractButton *b = buttonOf(root, text))
        b->click();
    // Settles even when the button was missing, so the steps after it keep their timing.
    settle(200);
}

// The entry box a user finds right of its label.
QWidget *boxRightOf(QWidget *root, const QString &label)
{
    // Both ASCII and full-width colons (U+FF1A) are removed before comparing. The loop does not
    // break, so the last matching visible label wins.
    QLabel *found = nullptr;
    for (auto *l : root->findChildren<QLabel *>()) {
        if (l->isVisible() && plain(l->text()).remove(QLatin1Char(':')).remove(QChar(0xFF1A)).trimmed() == label)
            found = l;
    }
    if (!found) {
        std::printf("MISSING label %s\n", qPrintable(label));
        ++g_missing;
        return nullptr;
    }
    // The label's rectangle is mapped into root coordinates, so boxes in different child layouts
    // can be compared.
    const QRect at(found->mapTo(root, QPoint(0, 0)), found->size());
    QWidget *best = nullptr;
    // 1 << 30 stands for "no candidate yet"; any real gap is smaller.
    int bestDistance = 1 << 30;
    for (auto *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || !(qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)))
            continue;
        // The line edit inside an editable combo box is skipped, so the combo box itself is
        // returned.
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            continue; // a combo box's own line edit
        const QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
        // A candidate box must start no more than 2 px left of the label's right edge, and its
        // vertical centre must be within 12 px of the label's. Among candidates, the smallest
        // horizontal gap wins: with a label ending at x=100, a box at x=110 (gap 10) beats one at
        // x=300 (gap 200).
        if (r.left() < at.right() - 2 || qAbs(r.center().y() - at.center().y()) > 12)
            continue;
        if (r.left() - at.right() < bestDistance) {
            bestDistance = r.left() - at.right();
            best = w;
        }
    }
    return best;
}

// Does nothing when no box was found, because boxRightOf has already reported the missing label.
void type(QWidget *root, const QString &label, const QString &text)
{
    QWidget *box = boxRightOf(root, label);
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        // Selecting all first makes the typed characters replace the old text. Each character is
        // sent as a key event, so the box reacts as it would to typing.
        edit->setFocus();
        edit->selectAll();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        // An exact item is chosen first. An editable combo box takes the text as typed, and any
        // other combo box prints what it offers.
        const int i = combo->findText(text);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
        else
            std::printf("MISSING %s offers no %s (%s)\n", qPrintable(label), qPrintable(text), qPrintable(itemsOf(combo).join(QLatin1Char(','))));
    }
}

// Returns the first cell of the first row as a number, so a count(*) of one row gives 1.0.
double scalar(SocketConnection &c, const QString &sql)
{
    return c.query(QStringLiteral("CommandQry"), sql).value(0, 0).toDouble();
}

// A failing check is reported with its detail, or with "(failed)" when no detail was given.
void check(const QString &step, bool ok, const QString &detail = QString())
{
    report(step, ok ? QStringList() : QStringList{detail.isEmpty() ? QStringLiteral("(failed)") : detail});
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installMessageDialogs();
    installIniSettings();
    installApplicationLook(app);
    // Pictures go into the folder named by the first argument, and the folder is created if
    // needed.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("firstday");
    QDir().mkpath(g_folder);
    // A fresh installation: the program's files and no account set yet.
    test::TestAppPath home;
    // A fresh installation: the program files are present but no account set exists yet.
    home.installProgramFiles();
    TfrmMain main;
    // The run stops with 1 if the main window cannot be created.
    if (!main.formCreate())
        return 1;
    // Turns the UTF-8 literals into QStrings, since every caption here is Chinese text.
    const auto S = [](const char *t) { return QString::fromUtf8(t); };
    // Started before the first start, so message boxes during login and set creation are also
    // answered.
    answerMessages();
    // The first start: the database login, a new account set, and the administrator's logon to it.
    test::onNextModal([&](QWidget *login) {
        report(S("login window"), missingIn(login, {S("帐套管理")}));
        shoot(S("00-login"));
        // The guard is made before the click, because the dialog opens from that click. It lives
        // until this handler returns.
        auto databaseLogin = whenDialog([&](QWidget *dialog) {
            report(S("database login"), missingIn(dialog, {S("登录名"), S("密码")}));
            type(dialog, S("密码"), S("qwn6100"));
            click(dialog, S("确定"));
        });
        click(login, S("帐套管理"));
        settle(500);
        shoot(S("00-manage"));
        auto creation = whenDialog([&](QWidget *dialog) {
            type(dialog, S("密码"), S("qwn6100"));
            type(dialog, S("帐套名称"), S("康宁大药房"));
            type(dialog, S("数据库名称"), S("kangning"));
            shoot(S("00-create"));
            click(dialog, S("确定"));
        });
        click(login, S("创建帐套"));
        // Creating the set takes a while, so the wait is longer than for the other clicks.
        settle(2000);
        click(login, S("返回"));
        settle(300);
        auto *sets = login->findChild<QTableView *>(QStringLiteral("gridAccountSets"));
        // Selects any cell whose text is the new set's name. If the grid is not found, the loop
        // does not run.
        for (int r = 0; sets && r < sets->model()->rowCount(); ++r) {
            for (int c = 0; c < sets->model()->columnCount(); ++c)
                if (sets->model()->index(r, c).data().toString().trimmed() == S("康宁大药房"))
                    sets->setCurrentIndex(sets->model()->index(r, c));
        }
        login->findChild<QLineEdit *>(QStringLiteral("edtUserID"))->setText(S("741"));
        login->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(S("741"));
        shoot(S("00-login-new-set"));
        click(login, S("确定"));
    });
    main.resize(1280, 800);
    main.show();
    // Waits until the first activation is over and no modal dialog remains, that is, until the
    // administrator is logged on.
    while (main.loginState().FFirstActivate || QApplication::activeModalWidget())
        settle(50);
    shoot(QStringLiteral("01-main"));


    const QString lastSet = IniFile(iniFileName()).read(S("LastRun"), S("AccountName"));
    // The ini file may hold either the set's display name or its database name, in any case, so
    // either one passes.
    check(S("logged on to the new set"), lastSet.contains(S("康宁大药房")) || lastSet.compare(S("kangning"), Qt::CaseInsensitive) == 0, lastSet);
    SocketConnection &db = main.connection();
    TfrmfindDrug::createShared(main.connection(), main.settings(), &main); // as the program starts it
    // Only checks that the menu item exists; it is not triggered.
    report(S("系统 > 修改密码"), followPath(main, {S("系统"), S("修改密码")}) ? QStringList() : QStringList{S("(no such menu path)")});

    // The first day, up to the first sale.
    visit(main, {S("系统维护"), S("系统参数设置")}, {S("单位信息"), S("单位简称"), S("电话"), S("地址"), S("企业编号"), S("确 定")},
          S("01-parameters"), [&](QWidget *w) {
              // Switches to the 单位信息 page first, because boxRightOf looks only at visible labels
              // and boxes.
              if (auto *pages = w->findChild<QTabWidget *>())
                  for (int i = 0; i < pages->count(); ++i)
                      if (plain(pages->tabText(i)) == S("单位信息"))
                          pages->setCurrentIndex(i);
              type(w, S("单位简称"), S("康宁大药房"));
              type(w, S("企业编号（药械直通车接口）"), S("QY0001"));
              shoot(S("01-parameters-filled"));
              click(w, S("确 定"));
          });
    visit(main, {S("基本信息"), S("仓库信息")}, {S("仓库名称"), S("添  加")}, S("02-warehouses"), [&](QWidget *w) {
        type(w, S("仓库名称"), S("门店"));
        click(w, S("添  加"));
        shoot(S("02-warehouses-added"));
    });
    // Exactly one row is expected, because the installation starts with no warehouse of that name.
    check(S("仓库信息 adds 门店"), scalar(db, S("select count(*) from Cabinet where Name='门店'")) == 1);
    visit(main, {S("基本信息"), S("内部职员管理")}, {S("职员编号"), S("职员姓名"), S("添  加")}, S("03-employees"), [&](QWidget *w) {
        type(w, S("职员编号"), S("001"));
        type(w, S("职员姓名"), S("张三"));
        click(w, S("添  加"));
        shoot(S("03-employees-added"));
    });
    visit(main, {S("系统维护"), S("用户及权限管理")}, {S("允许销售仓库"), S("允许查询仓库"), S("允许会员价销售"), S("添  加"), S("修  改")},
          S("04-users"), [&](QWidget *w) {
              // Ticks the 门店 item in every list widget, so it is checked in both the sale and the
              // query warehouse lists.
              for (auto *list : w->findChildren<QListWidget *>())
                  for (int i = 0; i < list->count(); ++i)
                      if (list->item(i)->text().contains(S("门店")))
                          list->item(i)->setCheckState(Qt::Checked);
              if (auto *box = w->findChild<QCheckBox *>(QStringLiteral("CbxMemberSale")))
                  box->setChecked(true);
              shoot(S("04-users-ticked"));
              click(w, S("修  改"));
          });
    {
        // Rights are read at logon, so the user logs on again before the check below reads
        // loginState. The braces end the guard once that logon is done.
        auto logon = whenDialog([](QWidget *dialog) {
            shoot(QStringLiteral("04-logon-again"));
            dialog->findChild<QLineEdit *>(QStringLiteral("edtUserID"))->setText(QStringLiteral("741"));
            dialog->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(QStringLiteral("741"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        main.toolButton(S("登录"))->trigger();
        settle(800);
    }
    check(S("logon again reads the warehouse and the member-price right"),
          main.loginState().FAllowMemberPrice && main.loginState().FSaleWarehouses.contains(S("门店")));
    visit(main, {S("基本信息"), S("其它信息")}, {S("方法"), S("付款方式")}, S("05-other"));
    visit(main, {S("GSP管理"), S("药品养护验收")}, {S("验收方法"), S("验收结论")}, S("05-acceptance"));
    visit(main, {S("基本信息"), S("供货商设置")}, {S("添  加")}, S("06-suppliers"), [&](QWidget *w) {
        auto editor = whenDialog([&](QWidget *dialog) {
            type(dialog, S("供 应 商"), S("康达医药"));
            type(dialog, S("联 系 人"), S("王五")); // leaving the name fills its pinyin code
            shoot(S("06-supplier-editor"));
            click(dialog, S("保 存"));
            // Closes the editor only if saving left it open.
            if (QApplication::activeModalWidget() == dialog)
                dialog->close();
        });
        click(w, S("添  加"));
        settle(500);
    });
    // The PY_Code<>'' condition confirms that leaving the 联 系 人 box filled the pinyin code.
    check(S("the supplier is stored with its pinyin code"), scalar(db, S("select count(*) from SupplyerInfo where Name='康达医药' and PY_Code<>''")) == 1);
    visit(main, {S("基本信息"), S("药品字典管理")}, {S("空白新增(A)"), S("首营品种审批"), S("未审批药品"), S("审 批 人"), S("密    码"),
                                                  S("参数设置"), S("新增字典忽略审批")},
          S("07-drugs"), [&](QWidget *w) {
              auto editor = whenDialog([&](QWidget *dialog) {
                  report(S("空白新增(A)"), missingIn(dialog, {S("药品编号"), S("通用名"), S("拼音码"), S("规格"), S("零售价"), S("保 存(S)")}));
                  type(dialog, S("药品编号"), S("010001"));
                  type(dialog, S("通用名"), S("阿莫西林胶囊"));
                  // Focus is still in the 通用名 box after typing, so Tab leaves that box.
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // leaving it fills 拼音码
                  settle(300);
                  type(dialog, S("规格"), S("0.25g*24粒"));
                  type(dialog, S("零售价"), S("12.5"));
                  shoot(S("07-drug-editor"));
                  click(dialog, S("保 存(S)"));
                  settle(300);
                  if (QApplication::activeModalWidget() == dialog)
                      dialog->close();
              });
              click(w, S("空白新增(A)"));
              settle(500);
              auto *pages = w->findChild<QTabWidget *>();
              for (int i = 0; pages && i < pages->count(); ++i)
                  if (plain(pages->tabText(i)) == S("首营品种审批"))
                      pages->setCurrentIndex(i);
              settle(500);
              // A click on the first row of the waiting grid picks the drug that awaits approval,
              // if there is one.
              if (auto *waiting = w->findChild<DataGrid *>(QStringLiteral("DBGrid5")); waiting && waiting->model()->rowCount() > 0) {
                  QTest::mouseClick(waiting->viewport(), Qt::LeftButton, {}, waiting->visualRect(waiting->model()->index(0, 0)).center());
                  settle(300);
              }
              // The first approver offered and the administrator's password 741 sign the approval.
              if (auto *approver = w->findChild<QComboBox *>(QStringLiteral("cmbOper")); approver && approver->count() > 0)
                  approver->setCurrentIndex(0);
              if (auto *password = w->findChild<QLineEdit *>(QStringLiteral("edtPassword")))
                  password->setText(S("741"));
              shoot(S("07-approval"));
              click(w, S("添  加"));
              settle(500);
              shoot(S("07-approved"));
          });
    // On failure, the detail shows the second column (isChecked) of DrugInfo's first row.
    check(S("the drug is stored with its pinyin code and approved"),
          scalar(db, S("select count(*) from DrugInfo where DrugNo='010001' and PY_Code<>'' and isChecked='1'")) == 1,
          db.query(QStringLiteral("CommandQry"), S("select PY_Code, isChecked, RetailMoney from DrugInfo")).value(0, 1).toString());
    visit(main, {S("采购管理"), S("药品采购入库")}, {S("供 应 商"), S("存放仓库"), S("编号"), S("有效期"), S("批号"), S("进货量"), S("单价"),
                                                  S("入  库(F5)")},
          S("08-stockin"));
    // The drug's batch in 门店 as the stock-in posts it.
    db.execute(QStringLiteral("CommandQry"),
               S("insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTime,ValidTime,InStockTotal,InPrice,CabinetName,Cabinet_ID,Supplyer_ID) "
                 "select 1,Drug_ID,'B1','2026-12-01','2028-12-01',50,8,'门店',(select Cabinet_ID from Cabinet where Name='门店'),"
                 "(select min(Supplyer_ID) from SupplyerInfo) from DrugInfo where DrugNo='010001'"));
    // This menu item sits in a submenu with the same name, hence the three steps.
    visit(main, {S("基本信息"), S("客户/会员信息设置"), S("客户/会员信息设置")}, {S("添  加")}, S("09-members"), [&](QWidget *w) {
        auto editor = whenDialog([&](QWidget *dialog) {
            type(dialog, S("客户名称"), S("李四"));
            type(dialog, S("会员卡号"), S("8001"));
            // A discount rate of 90 makes the till charge 90 % of the retail price.
            type(dialog, S("折 扣 率"), S("90"));
            type(dialog, S("使用情况"), S("使用"));
            shoot(S("09-member-editor"));
            click(dialog, S("保 存(S)"));
            if (QApplication::activeModalWidget() == dialog)
                dialog->close();
        });
        click(w, S("添  加"));
        settle(500);
    });
    check(S("the member 8001 is stored"), scalar(db, S("select count(*) from Customer where InsureID='8001'")) == 1);
    visit(main, {S("销售管理"), S("零售业务(POS)")}, {}, S("10-till"), [&](QWidget *w) {
        settle(1500); // the till leaves its lock page by a timer
        report(S("till's boxes"), missingIn(w, {S("会员号F7"), S("代 码(F4)"), S("数量(F6)"), S("收银F8")}));
        auto *item = w->findChild<QLineEdit *>(QStringLiteral("EdtItemNO"));
        // F7 moves the focus to the member box, so the keys that follow go to whatever now has the
        // focus.
        QTest::keyClick(item, Qt::Key_F7);
        QTest::keyClicks(QApplication::focusWidget(), S("8001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // F4 and the pinyin code, F6 the quantity, the number pad's "+" adds the line.
        const QString code = db.query(QStringLiteral("CommandQry"), S("select PY_Code from DrugInfo where DrugNo='010001'")).value(0, 0).toString().trimmed();
        QTest::keyClick(item, Qt::Key_F4);
        QTest::keyClicks(QApplication::focusWidget(), code);
        settle(800);
        shoot(S("10-till-pinyin"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        settle(300);
        QTest::keyClicks(QApplication::focusWidget(), S("1"));
        // The key goes up where the focus went when it was pressed, as on a keyboard.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Plus, Qt::KeypadModifier);
        settle(500);
        shoot(S("10-till-line"));
        // F8 opens the cash payment. 20 is paid in cash and Return settles the sale.
        QTest::keyClick(item, Qt::Key_F8);
        settle(300);
        QTest::keyClicks(QApplication::focusWidget(), S("20"));
        shoot(S("10-till-cash"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle(800);
        shoot(S("10-till-paid"));
    });
    // 90 % of 12.50 is 11.25. The amount is compared exactly, so any other rounding fails the
    // check.
    check(S("the member's sale is posted at 90 % of 12.50"),
          scalar(db, S("select count(*) from SaleTotal S, SaleDetail D, Customer C where S.Sale_ID=D.Sale_ID and D.Customer_ID=C.Customer_ID "
                       "and C.InsureID='8001' and S.trueMoney=11.25")) == 1);

    // The rest of a day's work.
    visit(main, {S("销售管理"), S("销售退货")}, {S("销售药品退货"), S("←显示当日"), S("销售日期从"), S("至"), S("退现金"), S("退货信息"),
                                              S("退货数量"), S("退货原因"), S("销售退货")},
          S("11-returns"));
    // Passes only if the item exists and its shortcut is Ctrl+F2.
    report(S("销售管理 > 销售退货(...) Ctrl+F2"),
           followPath(main, {S("销售管理"), S("销售退货(...)")}) &&
                   followPath(main, {S("销售管理"), S("销售退货(...)")})->shortcut() == QKeySequence(S("Ctrl+F2"))
               ? QStringList()
               : QStringList{S("(no such item or key)")});
    // The three stocktake items are only opened, inspected and pictured.
    visit(main, {S("库存管理"), S("库存盘点"), S("库存盘点")}, {S("确 定")}, S("12-stocktake"));
    visit(main, {S("库存管理"), S("库存盘点"), S("库存盘点录入表")}, {S("确 定")}, S("12-stocktake-entry"));
    visit(main, {S("库存管理"), S("库存盘点"), S("库存盘点统计(自动盈亏统计)")}, {S("确 定")}, S("12-stocktake-auto"));
    visit(main, {S("库存管理"), S("报损单")}, {S("仓 库"), S("经手人"), S("增加(F10)"), S("审核"), S("单据确认")}, S("13-loss"), [&](QWidget *w) {
        type(w, S("仓 库"), S("门店"));
        type(w, S("经手人"), S("张三")); // the employee of 内部职员管理
        // The finder opens from 增加(F10), so the guard is made before the click. It sets the amount
        // to 2 and confirms the chosen drug.
        auto finder = whenDialog([&](QWidget *picker) {
            settle(500);
            if (auto *amount = picker->findChild<QLineEdit *>(QStringLiteral("EdtAmount")))
                amount->setText(QStringLiteral("2"));
            shoot(S("13-loss-finder"));
            if (auto *found = qobject_cast<TfrmfindDrug *>(picker))
                found->confirm();
        });
        click(w, S("增加(F10)"));
        settle(800);
        // The bill is reviewed before it is confirmed.
        click(w, S("审核"));
        shoot(S("13-loss-reviewed"));
        click(w, S("单据确认"));
        settle(800);
    });
    check(S("the loss bill of 2 is posted"), scalar(db, S("select InStockTotal from Stock where Stock_ID=1")) == 47);
    visit(main, {S("库存管理"), S("报溢单")}, {S("仓 库"), S("经手人"), S("增加(F10)"), S("审核"), S("单据确认")}, S("13-overflow"));
    visit(main, {S("统计查询"), S("药品销售查询")}, {S("查  询")}, S("14-sales"));
    visit(main, {S("统计查询"), S("收银员经营情况")}, {}, S("14-cashiers"));
    visit(main, {S("统计查询"), S("库存药品查询")}, {}, S("14-stock"));
    // The tool buttons are only looked for, not pressed.
    for (const char *tool : {"入库", "统计", "库存"})
        report(S("tool button ") + S(tool), main.toolButton(S(tool)) ? QStringList() : QStringList{S("(none)")});
    // This report window sits four menu levels deep.
    visit(main, {S("GSP管理"), S("GSP及其它管理"), S("数据上报(药械直通车接口)"), S("数据生成")}, {S("生成数据")}, S("15-regulator"));
    const QDir backups(home.path() + S("Backup"));
    // The number of files before the backup is remembered, so that any new file shows the backup
    // was written.
    const qsizetype backupsBefore = backups.entryList(QDir::Files).size();
    // Registered before the trigger, because the save dialog opens from the trigger and is
    // answered with the name "firstday".
    test::answerNextFileDialog(S("firstday"), [](QFileDialog *) { shoot(QStringLiteral("16-backup")); });
    followPath(main, {S("系统维护"), S("数据备份")})->trigger();
    settle(1500);
    check(S("数据备份 writes a file into Backup"), backups.entryList(QDir::Files).size() > backupsBefore);
    {
        auto credentials = whenDialog([&](QWidget *dialog) {
            // Every line edit of the credentials dialog gets 741, since the user ID and password
            // are the same here.
            for (QLineEdit *box : dialog->findChildren<QLineEdit *>())
                box->setText(S("741"));
            shoot(S("17-restore-password"));
            test::answerNextFileDialog(S("firstday.bak"), [&](QFileDialog *) {
                shoot(S("17-restore-file"));
                // The question opens only after this file-dialog handler has returned, so the
                // guard is kept in g_guards. A local guard would already be gone by then.
                g_guards.push_back(whenDialog([&](QWidget *choice) {
                    report(S("数据还原's question"), missingIn(choice, {S("直接还原数据"), S("备份并还原数据")}));
                    shoot(S("17-restore-choice"));
                    click(choice, S("直接还原数据"));
                }));
            });
            click(dialog, S("确定(O)"));
        });
        followPath(main, {S("系统维护"), S("数据还原")})->trigger();
        settle(1500);
    }
    // Success is judged by the message box that reported it, as recorded by answerMessages.
    check(S("数据还原 restores the backup"), g_messages.contains(S("数据还原成功!")));
    std::printf("%d steps with something missing\n", g_missing);
    // The exit status is 0 only when nothing was reported missing.
    return g_missing == 0 ? 0 : 1;
}
