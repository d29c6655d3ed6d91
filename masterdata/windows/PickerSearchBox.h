#pragma once

#include <QObject>

#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

namespace qwn {

class DataGrid;

// The search box of the drug and stock-batch pickers: the hint "(F3切换)", the type label
// SearchType and the box EdtPY_Code, made as children of the picker, which lays them out.
//
// F3 on the box, the grid or anywhere on the picker cycles the type (拼音编码, 条形码, 药品编号,
// 通用名), remembers it for every picker and puts the focus back into the box with its text
// selected. Up and Down pressed in the box move the grid's current row. A key released in the box asks the picker to search, except Esc, the arrows, F3 and
// an empty text; the release of the key that opened the picker never does (the guard, cleared by
// the first key pressed in the box). The box is aqua while it has the focus.
class PickerSearchBox : public QObject
{
    Q_OBJECT

public:
    // When a key release searches: the search box of the stock search picker and the drug picker
    // searches at once for every type but the bar code (Enter only; other keys empty the result);
    // the stock finder's searches at once only for the pinyin code, the other types on Enter.
    enum class Policy { PinyinAndWordsAtOnce, PinyinAtOnce };

    PickerSearchBox(QWidget *picker, DataGrid *grid, Policy policy);

    QLabel *hint() const { return m_hint; }
    QLabel *typeLabel() const { return m_typeLabel; }
    QLineEdit *edit() const { return m_edit; }
    QString text() const;

    int type() const { return m_type; }
    // The remembered type, with its caption.
    void loadType();
    void cycleType();

    // Runs the search of a type for the box's text.
    std::function<void(int type)> search;
    // Empties the result (the bar code type while it waits for Enter).
    std::function<void()> clearResult;

    void focusWithTextSelected();
    // Moves the grid's current row by step (one back or on) when it has rows.
    void moveResult(int step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keyReleased(int key);
    void setType(int type);

    QWidget *m_picker;
    DataGrid *m_grid;
    Policy m_policy;
    QLabel *m_hint;
    QLabel *m_typeLabel;
    QLineEdit *m_edit;
    int m_type = 0;
    bool m_guard = true;
};

} // namespace qwn
