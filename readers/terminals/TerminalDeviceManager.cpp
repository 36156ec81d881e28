/*
 * Connects the current Bluetooth reader through the shared swiper service, then acts on where the
 * screen was opened from. "add" only schedules a check a second later, while "home" starts a
 * parameter download behind the busy indicator. The owned download process is replaced on each run
 * and deleted with the manager. addTerminalNetworking posts the phone number and the reader serial
 * to the binding address, and it reports the outcome through an alert that only logs.
 */
#include "TerminalDeviceManager.h"
#include "TerminalWeb.h"

#include "JNSwiperService.h"
#include "ReadersLog.h"

#include <FormBody.h>
#include <Networking.h>
#include <XiajiProcess.h>
#include <ZUIAction.h>

#include <Clock.h>
#include <Settings.h>

XiajiProcess* TerminalDeviceManager::xiajiProcess() const { return m_xiajiProcess.data(); }

TerminalDeviceManager::TerminalDeviceManager(QObject* parent)
    : QObject(parent)
{
}

TerminalDeviceManager::~TerminalDeviceManager()
{
    delete m_xiajiProcess.data();
}

void TerminalDeviceManager::connect()
{
    auto* service = JNSwiperService::sharedInstance();
    service->reloadSwiper(1);
    service->setFromDirection(m_fromDirection);
    // The callback can arrive after this object is gone, so it holds a guarded pointer. It does
    // nothing once that pointer is null, or when the result is missing or not a success.
    QPointer<TerminalDeviceManager> self(this);
    service->connectSwiper([self](JNSwiperResultPtr r) {
        if (self && r && r->isSuccess())
            self->connected();
    });
}

void TerminalDeviceManager::connected()
{
    if (m_fromDirection == QLatin1String("add")) {
        // The confirmation is prepared a second later but never presented, so
        // no binding follows from it.
        QPointer<TerminalDeviceManager> self(this);
        pos::afterSeconds(1.0, this, [self] {
            JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
            if (!self || !reader || reader->csn().isEmpty())
                return;
            qCDebug(lcReaders) << "binding confirmation prepared, not shown";
        });
    } else if (m_fromDirection == QLatin1String("home")) {
        ZUIAction::showDarkHUD();
        // Drops any earlier download before starting a new one, so each manager runs at most one;
        // the completion result is ignored.
        delete m_xiajiProcess.data();
        m_xiajiProcess = new XiajiProcess(this);
        m_xiajiProcess->start([](bool) {});
    }
}

void TerminalDeviceManager::addTerminalNetworking()
{
    ZUIAction::showDarkHUD(QStringLiteral("正在添加"));
    JNSwiper* reader = JNSwiperService::sharedInstance()->currentSwiper();
    const FormBody body{{QStringLiteral("tel"), pos::Settings::shared().string(QStringLiteral("mobile"))},
                        {QStringLiteral("deviceNum"), reader ? reader->csn() : QString()}};
    QPointer<TerminalDeviceManager> self(this);
    Networking::sendAsynchronousRequestWithPost(TerminalWeb::bindingUrl(), body.encoded(), [self](const QByteArray& reply) {
        // The indicator is dismissed even when the manager is already gone. Status 0 shows the
        // fixed success text, and any other status shows the message parsed from the reply.
        ZUIAction::dismissHUD();
        QString message;
        const int status = TerminalWeb::parseBinding(reply, &message);
        if (self)
            self->showAlertViewWithTitle(QStringLiteral("提示"), status == 0 ? QStringLiteral("添加成功") : message,
                                         QStringLiteral("确定"));
    });
}

void TerminalDeviceManager::showAlertViewWithTitle(const QString& title, const QString& message, const QString& actionTitle)
{
    // Prepared and never presented.
    qCDebug(lcReaders) << "binding result alert not shown:" << title << actionTitle << message.size();
}
