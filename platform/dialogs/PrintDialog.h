#pragma once

#include <QMetaMethod>
#include <QPrintDialog>
#include <QString>

class QComboBox;
class QLineEdit;

namespace qwn {

// Qt's print dialog, whose print to a file opens nothing before the program writes the file
// through HeldFiles. Qt's own dialog opens the typed name when 打印 is pressed, to see that it can
// be written, and its 浏览 opens a file dialog of its own (the desktop's where there is one); its
// name box's completion lists folders with Qt's kinds, which read the files listed. Where the
// server runs inside the client, any of them opened a set's file under another name past
// SQLite and gave up the set's locks.
//
// Here 打印 weighs the typed name without opening it (a held file is refused naming it, a folder
// too, an existing file is replaced only when the user says so), 浏览 opens the program's
// FileDialog, and the completion tells kinds as FileDialog does. The name reaches the printer
// (outputFileName()) only when the dialog is accepted; the caller prints aside and puts the file
// in place through HeldFiles. A dialog of a Qt other than this one knows (laid out otherwise, or
// without the check that 打印 runs) offers no print to a file at all, and says why in the log.
class PrintDialog : public QPrintDialog
{
public:
    PrintDialog(QPrinter *printer, QWidget *parent);

    // Why this dialog offers no print to a file; empty where it offers one.
    QString whyNoPrintToFile() const { return m_noFile; }

private:
    void print();
    void browse();
    // Whether the typed name may be printed to; says why not.
    bool takesFileName();

    QLineEdit *m_name = nullptr;
    QComboBox *m_printers = nullptr;
    QMetaMethod m_qtChecks;
    QString m_noFile;
};

} // namespace qwn
