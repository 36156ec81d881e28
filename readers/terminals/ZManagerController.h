#pragma once
// The menu "管理" (rows "修改密码" and "版本"), which also holds the sign-in
// at the payment host as next-day (T+1) or same-day (T+0) terminal.
#include "ZManagerCellView.h"

#include <SignProcess.h>
#include <ZAlertView.h>
#include <ZBaseViewController.h>

#include <QPointer>


class ZManagerController : public ZBaseViewController {
    Q_OBJECT
public:
    explicit ZManagerController(QObject* parent = nullptr);

    void createUI() override;
    void loadData() override {}
    // The sign-in choice; asks only while a reader is connected.
    void sign();
    void alertViewDidDismissWithButtonIndex(int buttonIndex);

    ZManagerCellView* updatePasswdView() const { return m_updatePasswdView; }
    ZManagerCellView* versionView() const { return m_versionView; }
    SignProcess* signProcess() const { return m_signProcess; }
    ZAlertView* choiceAlert() const { return m_choice; }

protected:
    void viewDidLoad() override;

private:
    ZManagerCellView* m_updatePasswdView = nullptr;
    ZManagerCellView* m_versionView = nullptr;
    QPointer<SignProcess> m_signProcess;
    QPointer<ZAlertView> m_choice;
};
