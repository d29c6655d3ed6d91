#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QListWidget;

namespace qwn {

// The two-list picker of the names withheld from a user in one module: the left list offers
// the names still shown to the user, the right list holds the withheld ones. Only 确定 answers.
class TfrmLimitOperation : public QDialog
{
    Q_OBJECT
public:
    // choices: the module's names in their order; withheld: the stored text, names each followed by ";".
    TfrmLimitOperation(const QString &moduleName, const QStringList &choices, const QString &withheld,
                       QWidget *parent = nullptr);

    // The answer of 确定: the withheld names, each followed by ";"; none when closed otherwise.
    std::optional<QString> answer() const { return m_answer; }

    // Opens the picker modally; the new withheld text, or none when it was not closed by 确定.
    static std::optional<QString> pick(QWidget *owner, const QString &moduleName, const QStringList &choices,
                                       const QString &withheld);

    // The lines of a stored text: every ";" ends a line, a last name without one is a line too.
    static QStringList withheldLines(const QString &withheld);
    // The choices not found anywhere in the withheld text: withholding 含税进价 withholds 进价 too.
    static QStringList offeredChoices(const QStringList &choices, const QString &withheld);

    void moveRight();
    void moveAllRight();
    void moveLeft();
    void moveAllLeft();
    void confirm();

private:
    static void moveSelected(QListWidget *from, QListWidget *to);
    static void moveAll(QListWidget *from, QListWidget *to);

    QListWidget *m_left;
    QListWidget *m_right;
    std::optional<QString> m_answer;
};

} // namespace qwn
