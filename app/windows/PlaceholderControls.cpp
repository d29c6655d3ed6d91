#include "app/windows/PlaceholderControls.h"
#include "app/windows/WindowDescription.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

QWidget *makeControl(QWidget *host, const PlaceholderControl &control)
{
    using Kind = PlaceholderControl::Kind;
    switch (control.kind) {
    case Kind::Label:
        return new QLabel(control.text, host);
    case Kind::Edit:
    case Kind::ReadOnlyEdit: {
        auto *edit = new QLineEdit(control.text, host);
        edit->setReadOnly(control.kind == Kind::ReadOnlyEdit);
        return edit;
    }
    case Kind::ComboBox: {
        auto *combo = new QComboBox(host);
        combo->addItems(control.text.split(QLatin1Char('|'), Qt::SkipEmptyParts));
        return combo;
    }
    case Kind::CheckBox:
        return new QCheckBox(control.text, host);
    case Kind::Button: {
        auto *button = new QPushButton(control.text, host);
        auto *dialog = qobject_cast<QDialog *>(host);
        if (dialog && control.name == QLatin1String("BtnOk")) {
            QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
        } else if (dialog && control.name == QLatin1String("BtnCancel")) {
            QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
        } else {
            // Nothing stands behind it yet: a button that cannot be pressed says so.
            button->setEnabled(false);
            button->setToolTip(QStringLiteral("此功能尚未完成"));
        }
        return button;
    }
    case Kind::RadioButton:
        return new QRadioButton(control.text, host);
    case Kind::StatusBar:
        return new QStatusBar(host);
    case Kind::Page:
        break;
    }
    return nullptr;
}

} // namespace

namespace {

// What a stand-in says about itself: its caption, large, and that it is not finished.
void addNotice(QVBoxLayout *layout, QWidget *host, const QString &caption)
{
    auto *title = new QLabel(caption, host);
    title->setObjectName(QStringLiteral("standInCaption"));
    QFont big = title->font();
    big.setPixelSize(28);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    // Menu commands give a window of several modes the caption of the mode.
    QObject::connect(host, &QWidget::windowTitleChanged, title, &QLabel::setText);
    auto *notice = new QLabel(QStringLiteral("此功能尚未完成"), host);
    notice->setObjectName(QStringLiteral("standInNotice"));
    QFont noticeFont = notice->font();
    noticeFont.setPixelSize(18);
    notice->setFont(noticeFont);
    notice->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(notice);
    layout->addSpacing(16);
}

// The button that closes the stand-in; a dialog that has its own cancel button keeps that one.
void addCloseButton(QVBoxLayout *layout, QWidget *host)
{
    auto *dialog = qobject_cast<QDialog *>(host);
    if (dialog && host->findChild<QPushButton *>(QStringLiteral("BtnCancel")))
        return;
    auto *close = new QPushButton(QStringLiteral("关 闭"), host);
    close->setObjectName(QStringLiteral("standInClose"));
    close->setDefault(dialog != nullptr);
    if (dialog)
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    else
        QObject::connect(close, &QPushButton::clicked, host, [host] {
            // In the MDI area the frame closes, and the window with it.
            if (auto *frame = qobject_cast<QMdiSubWindow *>(host->parentWidget()))
                frame->close();
            else
                host->close();
        });
    layout->addWidget(close, 0, Qt::AlignHCenter);
}

} // namespace

void buildPlaceholder(QWidget *host, const WindowDescription &description)
{
    host->setObjectName(description.componentName);
    host->setWindowTitle(description.caption);
    auto *layout = new QVBoxLayout(host);
    addNotice(layout, host, description.caption);
    // The named controls the menu commands set stay findable; the pages too, but without a tab
    // bar: their captions would only show names of pages that do not exist yet.
    auto *controls = new QVBoxLayout;
    layout->addLayout(controls);
    QTabWidget *pages = nullptr;
    QWidget *statusBar = nullptr;
    for (const PlaceholderControl &control : description.controls) {
        if (control.kind == PlaceholderControl::Kind::Page) {
            if (!pages) {
                pages = new QTabWidget(host);
                pages->setObjectName(QStringLiteral("PageControl1"));
                pages->hide();
            }
            auto *page = new QWidget(pages);
            page->setObjectName(control.name);
            pages->addTab(page, control.text);
            pages->setTabVisible(pages->indexOf(page), control.visible);
            continue;
        }
        QWidget *widget = makeControl(host, control);
        widget->setObjectName(control.name);
        widget->setVisible(control.visible);
        // A status bar sits at the bottom, below everything else.
        if (control.kind == PlaceholderControl::Kind::StatusBar)
            statusBar = widget;
        else
            controls->addWidget(widget, 0, Qt::AlignHCenter);
    }
    layout->addSpacing(16);
    addCloseButton(layout, host);
    layout->addStretch(1);
    if (statusBar)
        layout->addWidget(statusBar);
}

} // namespace qwn
