#pragma once

#include <QList>
#include <QString>

namespace qwn {

// One named control of a window that is not built yet: the controls that menu commands set or
// read back, with the kind of widget a command expects to find under that name.
struct PlaceholderControl
{
    enum class Kind {
        Label,        // QLabel
        Edit,         // QLineEdit
        ReadOnlyEdit, // QLineEdit, read-only
        ComboBox,     // QComboBox; items separated by "|"
        CheckBox,     // QCheckBox
        Button,       // QPushButton; "BtnOk" accepts and "BtnCancel" rejects a dialog
        RadioButton,  // QRadioButton
        StatusBar,    // QStatusBar
        Page,         // a page of the window's QTabWidget "PageControl1"; text is the tab caption
    };
    Kind kind = Kind::Label;
    QString name;
    QString text;
    bool visible = true;
};

} // namespace qwn
