#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace qwn {

// The properties of one account set: its name and remark may be changed, its number, database
// and creation time are shown only.
class TfrmZTConfig : public QDialog
{
    Q_OBJECT
public:
    struct Properties
    {
        QString id;
        QString accountName;
        QString databaseName;
        QString createdAt;
        QString remark;
    };
    TfrmZTConfig(const Properties &properties, QWidget *parent = nullptr);

    // What 确 定 stored (trimmed); empty after 取 消.
    QString editedAccountName() const { return m_editedAccountName; }
    QString editedRemark() const { return m_editedRemark; }

private:
    QLineEdit *m_accountName;
    QPlainTextEdit *m_remark;
    QString m_editedAccountName;
    QString m_editedRemark;
};

} // namespace qwn
