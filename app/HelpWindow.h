#pragma once

#include <QWidget>

class QTextBrowser;

namespace qwn {

// The help pages in a window of the program: a browser of the HTML help beside the program,
// with its links, back, forward and the first page. Addresses outside the help (web pages,
// mail) go to the desktop's programs.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(const QString &homePage, QWidget *parent = nullptr);

    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
};

} // namespace qwn
