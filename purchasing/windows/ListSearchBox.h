#pragma once

#include <QObject>

#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

namespace qwn {

// The search box of the planning lists: a type label and a box whose type (拼音编码, 条形码,
// 药品编号, 通用名) F3 cycles without storing it. A key released in the box searches at once for
// the pinyin code and on Enter for the other types; Esc, the arrows, F3 and an empty text never
// search. The box is aqua while it has the focus.
class ListSearchBox : public QObject
{
    Q_OBJECT

public:
    ListSearchBox(QWidget *parent, const char *editName, const char *labelName);

    QLabel *typeLabel() const { return m_label; }
    QLineEdit *edit() const { return m_edit; }
    int type() const { return m_type; }
    QString typeCaption() const;
    // F3: the next type, the focus in the box with its text selected.
    void cycleType();

    // Runs the search of the current type (the window composes it from type() and the text).
    std::function<void()> search;
    // Whether the pinyin type searches at every key; off, every type waits for Enter.
    bool pinyinAtOnce = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_label;
    QLineEdit *m_edit;
    int m_type = 0;
};

} // namespace qwn
