#pragma once

#include <QString>

namespace qwn {

// How a menu command tells whether an open window already shows the mode it asks for.
struct ModeTest
{
    enum class Kind {
        None,        // any open window will do
        Caption,     // the trimmed caption equals text
        ControlText, // the trimmed text of the control equals text
        TabVisible,  // the tab of the page control is visible
        TabHidden,   // the tab of the page control is hidden
        ModeField,   // the window was made for the command's mode field value
    };
    Kind kind = Kind::None;
    QString control;
    QString text;

    static ModeTest caption(const QString &text) { return {Kind::Caption, QString(), text}; }
    static ModeTest controlText(const QString &control, const QString &text) { return {Kind::ControlText, control, text}; }
    static ModeTest tabVisible(const QString &page) { return {Kind::TabVisible, page, QString()}; }
    static ModeTest tabHidden(const QString &page) { return {Kind::TabHidden, page, QString()}; }
    static ModeTest modeField() { return {Kind::ModeField, QString(), QString()}; }
};

} // namespace qwn
