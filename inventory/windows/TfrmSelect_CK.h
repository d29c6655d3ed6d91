#pragma once

#include "common/widgets/WindowContext.h"

#include <QDialog>

class QComboBox;
class QRadioButton;
class QStatusBar;

namespace qwn {

// 请选择仓库: the warehouse choice of the stock-take. In the snapshot mode 确 定 takes the
// snapshot of the chosen warehouse; otherwise it opens the count entry or the posting window for
// it. The dialog stays open afterwards.
class TfrmSelect_CK : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelect_CK(const WindowContext &context, QWidget *parent = nullptr);

    // Opens the window of the mode for a warehouse; the shell's registry does it unless a test
    // puts something else here.
    std::function<void(const QString &className, const QString &warehouse)> openWindow;

    QComboBox *cabinets() const { return m_cabinets; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    int mode() const;
    void confirm();
    void takeSnapshot(const QString &warehouse);

    WindowContext m_context;
    QComboBox *m_cabinets;
    QRadioButton *m_way1;
    QRadioButton *m_way2;
    QStatusBar *m_status;
};

} // namespace qwn
