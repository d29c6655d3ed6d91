#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStringList>

class QStandardItemModel;

namespace qwn {

class ClientDataSet;

// A look-up box laid over a name box: a drop-down list of a client dataset's rows in the columns
// of its list fields (a pinyin code and a name), whose key field is the value it stands for. What
// is typed finds the first row whose list fields begin with it; every move in the list (typing,
// arrows, the mouse) reports the key of the row reached, or an empty key once the text is emptied.
// Entering the box drops the list down; closing the list is reported, so that the window can hide
// the box again.
class LookUpBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LookUpBox(QWidget *parent = nullptr);

    // Reads the dataset's rows now; the box keeps no link to the dataset afterwards.
    void setListSource(ClientDataSet *dataSet, const QStringList &listFields, const QString &keyField);
    void setDropDownRows(int rows) { setMaxVisibleItems(rows); }
    // The key of the row reached last; empty when none.
    QString keyValue() const { return m_key; }
    // Lays the box over another control and gives it the focus.
    void showOver(QWidget *control);

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void moved(const QString &key);
    void closedUp();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void reach(int row);
    void typed(const QString &text);

    QStandardItemModel *m_model;
    int m_keyColumn = 0;
    QString m_key;
    bool m_closing = false;
};

} // namespace qwn
