#pragma once

#include <QString>

namespace qwn {

// One thing a menu command sets on a window before it shows it, by the control's name.
struct ControlSetting
{
    enum class Action {
        Caption,    // the window's caption
        Text,       // the text of a label, edit or combo box
        TabCaption, // the tab caption of a page of PageControl1
        HideTab,    // hides the tab of a page
        ActivePage, // makes a page the current one
        Show,
        Hide,
        Enable,
        Disable,
        Focus,      // after the window is shown
    };
    Action action = Action::Caption;
    QString control;
    QString text;

    static ControlSetting caption(const QString &text) { return {Action::Caption, QString(), text}; }
    static ControlSetting setText(const QString &control, const QString &text) { return {Action::Text, control, text}; }
    static ControlSetting tabCaption(const QString &page, const QString &text) { return {Action::TabCaption, page, text}; }
    static ControlSetting hideTab(const QString &page) { return {Action::HideTab, page, QString()}; }
    static ControlSetting activePage(const QString &page) { return {Action::ActivePage, page, QString()}; }
    static ControlSetting show(const QString &control) { return {Action::Show, control, QString()}; }
    static ControlSetting hide(const QString &control) { return {Action::Hide, control, QString()}; }
    static ControlSetting enable(const QString &control) { return {Action::Enable, control, QString()}; }
    static ControlSetting disable(const QString &control) { return {Action::Disable, control, QString()}; }
    static ControlSetting focus(const QString &control) { return {Action::Focus, control, QString()}; }
};

} // namespace qwn
