/*
 * Drives the alerts and screens of a card sale for whatever step machine is set: a
 * `JNSwiperProcess` or a `QObject` that implements `CardReadSteps`, held weakly so that a
 * destroyed one turns every step call into nothing. The step machine calls the `notify*` methods.
 * Each one closes the current alert through `showAlert`/`hideSwipe` before it shows its own, so at
 * most one is tracked in `m_currentAlert`. Delegated alerts carry an integer tag and send their
 * button presses to `alertViewClickedButtonAtIndex`, which chooses re-swipe, PIN hand-over or
 * cancel-and-go-home. The constructor subscribes to reader connection state, so connection notices
 * are shown from the first `sharedInstance` call.
 */
#include "AlertDelegate.h"
#include "AppDelegate.h"
#include "JNSwiperProcess.h"
#include "JNSwiperService.h"
#include "JNSwiperUtil.h"
#include "NavigationController.h"
#include "PasswordInputViewController.h"
#include "SaleHooks.h"
#include "SaleLog.h"
#include "SaleScreens.h"
#include "SwipeInfo.h"
#include "SwipingCardViewController.h"
#include "ZAlertView.h"

#include <QLineEdit>
#include <atomic>

namespace {
// Set inside the one-time initialiser, so `exists` is true only after the instance has been
// constructed and connected.
std::atomic<bool> g_made{false};
const char* const kTagProperty = "alertTag";
} // namespace

AlertDelegate::AlertDelegate()
{
    connect(JNSwiperService::sharedInstance(), &JNSwiperService::stateChangeNotification, this,
            &AlertDelegate::connectStateChanged);
}

AlertDelegate* AlertDelegate::sharedInstance()
{
    // Made once, also when first asked from two threads at once.
    static AlertDelegate* instance = [] {
        auto* d = new AlertDelegate;
        g_made = true;
        return d;
    }();
    return instance;
}

bool AlertDelegate::exists() { return g_made; }

void AlertDelegate::setProcess(JNSwiperProcess* process)
{
    m_process = process;
}

void AlertDelegate::stepsReswipe()
{
    // A `JNSwiperProcess` is tried first with `qobject_cast`, then `CardReadSteps` with
    // `dynamic_cast`. When the weak pointer has gone null, neither branch matches and the call
    // does nothing.
    if (auto* p = qobject_cast<JNSwiperProcess*>(m_process.data()))
        p->reswipe();
    else if (auto* s = dynamic_cast<CardReadSteps*>(m_process.data()))
        s->reswipe();
}

void AlertDelegate::stepsCancel()
{
    if (auto* p = qobject_cast<JNSwiperProcess*>(m_process.data()))
        p->cancel();
    else if (auto* s = dynamic_cast<CardReadSteps*>(m_process.data()))
        s->cancel();
}

void AlertDelegate::stepsPin(const QString& pin)
{
    if (auto* p = qobject_cast<JNSwiperProcess*>(m_process.data()))
        p->appDidInputPin(pin);
    else if (auto* s = dynamic_cast<CardReadSteps*>(m_process.data()))
        s->appDidInputPin(pin);
}

bool AlertDelegate::stepsIsChip() const
{
    // A `JNSwiperProcess` counts as chip only when it has swipe info.
    if (auto* p = qobject_cast<JNSwiperProcess*>(m_process.data()))
        return p->swipeInfo() && p->swipeInfo()->isICMode();
    if (auto* s = dynamic_cast<CardReadSteps*>(m_process.data()))
        return s->isICMode();
    return false;
}

void AlertDelegate::notifySwipe(JNSwiperProcess* process)
{
    notifySwipe(static_cast<QObject*>(process));
}

void AlertDelegate::notifyReSwipe(JNSwiperProcess* process, JNSwiperResultPtr result)
{
    notifyReSwipe(static_cast<QObject*>(process), result);
}

void AlertDelegate::notifyInputPin(JNSwiperProcess* process, bool appInput)
{
    notifyInputPin(static_cast<QObject*>(process), appInput);
}

int AlertDelegate::tagOf(const ZAlertView* alert)
{
    // A null alert, or one that was never tagged, gives 0 because an invalid property converts to
    // 0.
    return alert ? alert->property(kTagProperty).toInt() : 0;
}

void AlertDelegate::adopt(ZAlertView* alert, int tag)
{
    alert->setProperty(kTagProperty, tag);
    QPointer<ZAlertView> a(alert);
    // The `QPointer` stops a click that arrives after the alert is destroyed from passing a
    // dangling pointer on.
    connect(alert, &ZAlertView::clickedButtonAtIndex, this, [this, a](int index) {
        if (a)
            alertViewClickedButtonAtIndex(a, index);
    });
}

ZAlertView* AlertDelegate::makeAlert(const QString& title, const QString& message, const QString& cancel,
                                     const QStringList& others, bool delegated, int tag)
{
    auto* alert = new ZAlertView(title, message, cancel, others);
    if (delegated)
        adopt(alert, tag);
    else
        alert->setProperty(kTagProperty, tag);
    return alert;
}

void AlertDelegate::showAlert(ZAlertView* alert)
{
    // The previous alert is closed first. Passing null therefore just closes the current alert and
    // clears the tracking.
    hideSwipe();
    m_currentAlert = alert;
    if (alert && !alert->showAlert()) {
        // No window to show it on: nothing is left waiting for a button.
        m_currentAlert = nullptr;
        alert->deleteLater();
    }
}

void AlertDelegate::hideSwipe()
{
    ZAlertView* alert = m_currentAlert;
    if (!alert)
        return;
    m_currentAlert = nullptr;
    // Closing it runs no button handling.
    disconnect(alert, nullptr, this, nullptr);
    alert->dismissWithClickedButtonIndex(0, false);
}

void AlertDelegate::showWaiting(const QString& message)
{
    showAlert(makeAlert(QStringLiteral("提示"), message, QString(), {}, true));
}

void AlertDelegate::showAlertMsg(const QString& message)
{
    showAlert(makeAlert(QStringLiteral("提示"), message, QStringLiteral("确定"), {}, true));
}

void AlertDelegate::showNotice(const QString& message)
{
    showAlert(makeAlert(QStringLiteral("提示"), message, QStringLiteral("确定"), {}, false));
}

void AlertDelegate::notifySwipe(QObject*)
{
    auto* nav = AppDelegate::shared()->zNaviController();
    if (!nav)
        return;
    auto* prompt = new SwipingCardViewController(QStringLiteral("刷卡支付"));
    prompt->setStrAmount(m_amount);
    nav->pushViewController(prompt, true);
}

void AlertDelegate::notifyReSwipe(QObject*, const JNSwiperResultPtr& result)
{
    QString message = QStringLiteral("刷卡失败，请重新刷卡（插卡）");
    if (result && !result->message().isEmpty())
        message = QStringLiteral("%1\n错误信息：%2").arg(message, result->message());
    showAlert(makeAlert(QStringLiteral("提示"), message, QStringLiteral("取消"), {QStringLiteral("重刷")}, true,
                        kReSwipeTag));
}

void AlertDelegate::notifyInputPin(QObject*, bool appInput)
{
    if (appInput) {
        appInputPin(QStringLiteral("请输入6位密码"));
        return;
    }
    showAlert(makeAlert(QStringLiteral("提示"), QStringLiteral("请输入密码"), QStringLiteral("取消"), {}, true));
}

void AlertDelegate::appInputPin(const QString&)
{
    hideSwipe();
    const QString amountText = JNSwiperUtil::formatMoney(m_amount, true);
    if (m_pinPresenter) {
        m_pinPresenter(amountText);
        return;
    }
    QPointer<AlertDelegate> self(this);
    // The callback checks `self` because the pad can report after this delegate is gone; the
    // `kCancel` result cancels the sale, and any other result is the PIN.
    sale::pushPinPad(m_amount, SwipDataCache::sharedSwipData()->strCurCardNo(), [self](const QString& result) {
        if (!self)
            return;
        if (result == PasswordInputViewController::kCancel)
            self->inputCancel();
        else
            self->inputOver(result);
    });
}

void AlertDelegate::inputOver(const QString& pin)
{
    // An empty PIN is passed on as a null string.
    stepsPin(pin.isEmpty() ? QString() : pin);
}

void AlertDelegate::inputCancel()
{
    stepsCancel();
    // Clearing the step machine after cancelling makes any later step call a no-op until a new
    // process is set.
    m_process = nullptr;
    AppDelegate::shared()->goToMainTab();
}

QString AlertDelegate::alertText(ZAlertView* alert) const
{
    if (!alert)
        return QString();
    // The PIN text is read from the first line edit found among the alert's children; an alert
    // without one gives an empty string.
    auto* field = alert->findChild<QLineEdit*>();
    return field ? field->text() : QString();
}

QString AlertDelegate::validate(ZAlertView* alert) const
{
    // The check counts characters, not digits.
    if (tagOf(alert) == kPinEntryTag && alertText(alert).size() != 6)
        return QStringLiteral("请输入6位数字密码！");
    return QString();
}

void AlertDelegate::alertViewClickedButtonAtIndex(ZAlertView* alert, int index)
{
    // The pressed alert stops being the current one, so a later `hideSwipe` does not try to
    // dismiss it again.
    if (alert == m_currentAlert)
        m_currentAlert = nullptr;
    const int tag = tagOf(alert);
    if (tag == kPinEntryTag && index == 1) {
        const QString error = validate(alert);
        if (!error.isEmpty()) {
            // A PIN of the wrong length brings up the PIN entry again instead of reaching the step
            // machine.
            appInputPin(error);
            return;
        }
        // Whether a step machine was set is read before the PIN is handed over; the chip notice is
        // shown only if one was set and it is in chip mode.
        const bool running = m_process;
        stepsPin(alertText(alert));
        if (running && stepsIsChip())
            showAlert(makeAlert(QStringLiteral("刷卡器"), QStringLiteral("正在进行IC卡交易...\n请勿拔卡！！！"), QString(),
                                {}, false));
        return;
    }
    // The PIN alert's cancel (any index other than 1) drops the field's focus and then falls
    // through to the cancel below.
    if (tag == kPinEntryTag) {
        if (auto* field = alert->findChild<QLineEdit*>())
            field->clearFocus();
    } else if (tag == kReSwipeTag && index == 1) {
        // "重刷" (index 1) restarts the read and pushes a fresh card prompt. This is the only button
        // path that does not cancel.
        stepsReswipe();
        notifySwipe(m_process.data());
        return;
    }
    stepsCancel();
    AppDelegate::shared()->goToMainTab();
}

void AlertDelegate::connectStateChanged(const QVariantMap& userInfo)
{
    QString text;
    // Only the failed, connected and detected states show a notice; every other state is ignored.
    // The text is used as both the title and the message.
    switch (userInfo.value(QStringLiteral("state")).toInt()) {
    case JNSwiperStateConnectFailed:
        text = QStringLiteral("连接设备失败！");
        break;
    case JNSwiperStateConnected:
        text = QStringLiteral("设备已连接,请使用");
        break;
    case JNSwiperStateDetected:
        text = QStringLiteral("已检测设备...");
        break;
    default:
        return;
    }
    showAlert(makeAlert(text, text, QStringLiteral("确定"), {}, false));
}

void AlertDelegate::reloadSwiper(JNSwiperCompletion callback)
{
    m_connectCallback = std::move(callback);
    auto* sheet = new ZAlertView(QStringLiteral("请选择刷卡器"), QString(), QString(),
                                 {QStringLiteral("MPOS"), QStringLiteral("音频刷卡器"), QStringLiteral("取消")});
    QPointer<ZAlertView> s(sheet);
    // The sheet is not adopted, so it carries no tag, and its press goes straight to the reader
    // choice.
    connect(sheet, &ZAlertView::clickedButtonAtIndex, this, [this](int index) { actionSheetClickedButtonAtIndex(index); });
    if (!sheet->showAlert())
        sheet->deleteLater();
}

void AlertDelegate::actionSheetClickedButtonAtIndex(int index)
{
    // The button index is shifted to a reader type: index 0 gives type 1 and index 2 gives type 3.
    // `reloadSwiper` is called for every index, but it connects only when that type is in
    // `supportedSwiperTypes`; otherwise the callback gets a cancel result.
    const unsigned type = unsigned(index + 1);
    auto* service = JNSwiperService::sharedInstance();
    service->reloadSwiper(type);
    if (m_connectCallback) {
        if (JNSwiperService::supportedSwiperTypes().contains(type))
            service->connectSwiper(m_connectCallback);
        else
            m_connectCallback(JNSwiperResult::failResultWithCode(JNSwiperResultCancel));
    }
    // The callback is dropped after one use, so a second press does not report again.
    m_connectCallback = nullptr;
}
