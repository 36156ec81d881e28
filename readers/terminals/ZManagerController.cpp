/*
 * Implements the "管理" screen and its sign-in flow. createUI lays out two rows whose callbacks do
 * nothing. sign() requires a connected reader, then asks for T+1 or T+0. The chosen button index
 * sets the LYTConfig server type before a new SignProcess starts.
 */
#include "ZManagerController.h"

#include "JNSwiperService.h"

#include <LYTConfig.h>
#include <SignProcess.h>
#include <ZAlertView.h>
#include <ZUIAction.h>

ZManagerController::ZManagerController(QObject* parent)
    : ZBaseViewController(parent)
{
}

void ZManagerController::viewDidLoad()
{
    ZBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("管理"));
}

void ZManagerController::createUI()
{
    QWidget* v = view();
    v->setAttribute(Qt::WA_StyledBackground);
    v->setStyleSheet(QStringLiteral("background:white"));
    const int W = v->width();
    m_updatePasswdView = new ZManagerCellView(v);
    m_updatePasswdView->setTitle(QStringLiteral("修改密码"));
    m_updatePasswdView->setCallbackBlock([] {});
    m_updatePasswdView->setGeometry(20, 30, W - 40, 50);
    m_versionView = new ZManagerCellView(v);
    m_versionView->setTitle(QStringLiteral("版本"));
    m_versionView->setCallbackBlock([] {});
    m_versionView->setGeometry(20, 30 + 50 + 15, W - 40, 50);
}

void ZManagerController::sign()
{
    JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
    // This check requires isConnected(), not just a current reader.
    if (!reader || !reader->isConnected()) {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("设备未连接"), 0);
        return;
    }
    // Index 0 is the next-day host; its plus sign is the full-width one.
    auto* alert = new ZAlertView(QStringLiteral("请选择签到类型"), QString(), QStringLiteral("T＋1签到"),
                                 {QStringLiteral("T+0签到")});
    QPointer<ZManagerController> self(this);
    connect(alert, &ZAlertView::clickedButtonAtIndex, this, [self, alert](int index) {
        // The alert deletes itself after its button signal, and the choice is only acted on while
        // the screen still exists.
        alert->deleteLater();
        if (self)
            self->alertViewDidDismissWithButtonIndex(index);
    });
    // An alert that could not be shown is deleted at once, and m_choice keeps its previous value.
    if (!alert->showAlert()) {
        delete alert;
        return;
    }
    m_choice = alert;
}

void ZManagerController::alertViewDidDismissWithButtonIndex(int buttonIndex)
{
    // Index 0 (T＋1) selects server type 1, and any other index selects 2.
    LYTConfig::setServerType(buttonIndex == 0 ? 1 : 2);
    // Any previous SignProcess is deleted before a new one starts.
    delete m_signProcess.data();
    m_signProcess = new SignProcess(this);
    m_signProcess->start();
}
