#include "app/windows/PlaceholderControls.h"
#include "app/windows/WindowDescription.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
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
        if (auto *dialog = qobject_cast<QDialog *>(host)) {
            if (control.name == QLatin1String("BtnOk"))
                QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
            else if (control.name == QLatin1String("BtnCancel"))
                QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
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

void buildPlaceholder(QWidget *host, const WindowDescription &description)
{
    host->setObjectName(description.componentName);
    host->setWindowTitle(description.caption);
    auto *layout = new QVBoxLayout(host);
    QTabWidget *pages = nullptr;
    QWidget *statusBar = nullptr;
    for (const PlaceholderControl &control : description.controls) {
        if (control.kind == PlaceholderControl::Kind::Page) {
            if (!pages) {
                pages = new QTabWidget(host);
                pages->setObjectName(QStringLiteral("PageControl1"));
                layout->addWidget(pages, 1);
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
            layout->addWidget(widget);
    }
    if (!pages)
        layout->addStretch(1);
    if (statusBar)
        layout->addWidget(statusBar);
}

} // namespace qwn
