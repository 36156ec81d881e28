/*
 * Drives one card transaction as a chain of reader steps. start installs a completion that feeds
 * every asynchronous step result into dealResult, which stores what the step produced on the
 * shared SwipeInfo record and then moves on to actionComplete or actionFailed. After a step
 * completes, nextMove picks the next one from the current step, the chip flag, the reader's EMV
 * capability and whether a PIN is held. continueBeforeAciton lets the delegate veto encrypt, MAC
 * and XML, and continueProcess runs the chosen step through beginAction. The run ends in
 * finishedWithResult after the XML step, on a cancel or not-available result, or when any step
 * except the card read fails.
 */
#include "JNSwiperProcess.h"

#include "JNSwiper.h"
#include "JNSwiperEncoder.h"
#include "JNSwiperService.h"
#include "LogManager.h"
#include "SaleScreenHooks.h"

#include "SwipeInfo.h"


namespace {
// A function-local static shared by every process. setXmlMaker replaces it for all of them, and
// genXML yields empty text while it is empty.
JNSwiperProcess::XmlMaker& xmlMaker()
{
    static JNSwiperProcess::XmlMaker m;
    return m;
}

struct ActionRow {
    unsigned action;
    const char* logName;
};
// beginAction runs only the actions listed here. ProcessActionNone or any other number gets a null
// name and runs nothing.
const ActionRow kActions[] = {
    {ProcessActionSwipe, "ProcessActionSwipe"},
    {ProcessActionInputPIN, "ProcessActionInputPIN"},
    {ProcessActionEMV, "ProcessActionEMV"},
    {ProcessActionEncrypt, "ProcessActionEncrypt"},
    {ProcessActionCalMAC, "ProcessActionCalMAC"},
    {ProcessActionGenXML, "ProcessActionGenXML"},
};
} // namespace

void JNSwiperProcess::setXmlMaker(XmlMaker maker)
{
    xmlMaker() = std::move(maker);
}

// Linear search of the table; an unlisted code such as 0 or 7 returns nullptr.
const char* JNSwiperProcess::actionName(unsigned action)
{
    for (const auto& r : kActions)
        if (r.action == action)
            return r.logName;
    return nullptr;
}

// The reader pointer is taken once, here. A later reloadSwiper on the service does not change the
// reader this process uses.
JNSwiperProcess::JNSwiperProcess(QObject* parent)
    : QObject(parent)
    , m_swiper(JNSwiperService::sharedInstance()->currentSwiper())
{
}

JNSwiperProcess::~JNSwiperProcess() = default;

JNSwiperProcessDelegate* JNSwiperProcess::delegate() const
{
    // For a QObject delegate, the QPointer turns null once that object is destroyed, so this
    // returns nullptr. A delegate that is not a QObject is returned as set, with no such check.
    return m_delegateGuarded && !m_delegateGuard ? nullptr : m_delegate;
}

void JNSwiperProcess::setDelegate(JNSwiperProcessDelegate* d)
{
    m_delegate = d;
    // The dynamic_cast finds the QObject base only if the concrete delegate class has one;
    // otherwise no guard is kept.
    m_delegateGuard = dynamic_cast<QObject*>(d);
    m_delegateGuarded = m_delegateGuard != nullptr;
}

SwiperAlertDelegate* JNSwiperProcess::uiDelegate() const
{
    return m_uiGuarded && !m_uiGuard ? nullptr : m_uiDelegate;
}

void JNSwiperProcess::setUiDelegate(SwiperAlertDelegate* d)
{
    m_uiDelegate = d;
    m_uiGuard = dynamic_cast<QObject*>(d);
    m_uiGuarded = m_uiGuard != nullptr;
}

void JNSwiperProcess::start()
{
    // With no reader, or a device that is unavailable, the process stays idle: no callback is
    // installed and no delegate is told.
    if (!m_swiper || !m_swiper->deviceAvailable())
        return;
    // The lambda holds only a weak copy of m_alive, which dies with the process. A reader result
    // that arrives after destruction is therefore dropped instead of reaching dealResult.
    std::weak_ptr<int> alive = m_alive;
    m_actionCallBack = [this, alive](JNSwiperResultPtr r) {
        if (alive.lock())
            dealResult(std::move(r));
    };
    beginAction(ProcessActionSwipe);
}

void JNSwiperProcess::beginAction(unsigned action)
{
    // Every step starts unstopped and with no queued next step; nextMove fills m_nextAction in
    // again once this step completes.
    m_stopped = false;
    m_nextAction = ProcessActionNone;
    const char* name = actionName(action);
    // The resets above still happen for an unknown code, even though no step runs.
    if (!name)
        return;
    LogManager::log(QString::fromLatin1(name));
    switch (action) {
    case ProcessActionSwipe: swipeCard(); break;
    case ProcessActionInputPIN: inputPin(); break;
    case ProcessActionEMV: beginEMV(); break;
    case ProcessActionEncrypt: encrypt(); break;
    case ProcessActionCalMAC: calMac(); break;
    case ProcessActionGenXML: genXML(); break;
    default: break;
    }
}

void JNSwiperProcess::swipeCard()
{
    m_currentAction = ProcessActionSwipe;
    if (auto* ui = uiDelegate())
        ui->notifySwipe(this);
    if (!m_swiper)
        return;
    m_swiper->resetFactor();
    // The reader answers through m_actionCallBack, so dealResult sees the result while
    // m_currentAction is still Swipe.
    m_swiper->swipe(m_amount, m_actionCallBack);
}

void JNSwiperProcess::inputPin()
{
    // The step shows a failure notice on the tab shell's selected screen; the
    // running app has no tab shell, so nothing is shown and the machine waits.
    const bool sale = !m_amount.isEmpty();
    // A non-empty amount selects the first log text and an empty amount selects the second.
    LogManager::log(sale ? QStringLiteral("消费: 交易失败") : QStringLiteral("余额查询: 查询余额失败"));
}

void JNSwiperProcess::beginEMV()
{
    m_currentAction = ProcessActionEMV;
    if (!m_swiper)
        return;
    // The PIN notice is shown only on readers with the EMV step. Its flag is true when the reader
    // lacks the keypad-PIN capability.
    if (m_swiper->hasCapability(JNSwiperCapabilityEmvStep))
        if (auto* ui = uiDelegate())
            ui->notifyInputPin(this, !m_swiper->hasCapability(JNSwiperCapabilityKeypadPin));
    m_swiper->emv(m_swipeInfo, m_actionCallBack);
}

void JNSwiperProcess::encrypt()
{
    m_currentAction = ProcessActionEncrypt;
    // dealResult has no case for Encrypt, so a successful encode stores nothing here and only
    // advances the chain.
    JNSwiperEncoder::encode(m_swipeInfo, m_actionCallBack);
}

void JNSwiperProcess::calMac()
{
    m_currentAction = ProcessActionCalMAC;
    // Without a card record, the MAC input is empty text.
    QString text = m_swipeInfo ? m_swipeInfo->joinMac() : QString();
    // The MAC input holds the PIN block and track data: only its size is logged.
    LogManager::log(QStringLiteral("plainMac:<%1 characters>").arg(text.size()));
    // Without a reader nothing calls back, so the chain halts at this step.
    if (m_swiper)
        m_swiper->encryptMac(text, m_actionCallBack);
    // The local MAC input is wiped once encryptMac has returned.
    pos::secureWipe(text);
}

void JNSwiperProcess::genXML()
{
    m_currentAction = ProcessActionGenXML;
    // The text is empty when no maker is installed or no card was read; the step still succeeds.
    const QString xml = xmlMaker() && m_swipeInfo ? xmlMaker()(*m_swipeInfo, m_transactionType) : QString();
    // Called directly rather than through the callback, so the XML step completes synchronously
    // and goes straight on to finish the run.
    dealResult(JNSwiperResult::successResult(xml));
}

void JNSwiperProcess::dealResult(JNSwiperResultPtr result)
{
    // A null result is ignored and the machine stays where it was.
    if (!result)
        return;
    // Kept so that actionFailed can pass the failing result on to the UI or to finishedWithResult.
    m_lastActionResult = result;
    if (result->isSuccess()) {
        switch (m_currentAction) {
        case ProcessActionSwipe:
            // The value must hold a shared_ptr<SwipeInfo>. Any other value gives a null record,
            // and time and CSN are then not set.
            m_swipeInfo = result->value().value<std::shared_ptr<SwipeInfo>>();
            if (m_swipeInfo && m_swiper) {
                m_swipeInfo->setTime(m_swiper->time());
                m_swipeInfo->setCsn(m_swiper->csn());
            }
            break;
        case ProcessActionInputPIN:
            if (m_swipeInfo)
                m_swipeInfo->setEncPin(pos::SecretText::fromString(result->value().toString()));
            break;
        case ProcessActionCalMAC:
            if (m_swipeInfo)
                m_swipeInfo->setMac(result->value().toString());
            break;
        case ProcessActionGenXML:
            if (m_swipeInfo)
                m_swipeInfo->setUpXML(result->value().toString());
            break;
        default:
            break;
        }
        // EMV and Encrypt successes store nothing but still complete the step.
        actionComplete(m_currentAction);
        return;
    }
    // Cancel and not-available end the run at once, even during the card read, where other
    // failures lead to a reswipe prompt.
    if (result->code() == JNSwiperResultCancel || result->code() == JNSwiperResultNotAvailable) {
        finishedWithResult(result);
        return;
    }
    actionFailed(m_currentAction);
}

void JNSwiperProcess::actionFailed(unsigned action)
{
    // A failed card read leaves the run open: the UI is asked to prompt, and the caller may then
    // call reswipe. Without a UI delegate nothing further happens.
    if (action == ProcessActionSwipe) {
        if (auto* ui = uiDelegate())
            ui->notifyReSwipe(this, m_lastActionResult);
        return;
    }
    finishedWithResult(m_lastActionResult);
}

void JNSwiperProcess::actionComplete(unsigned action)
{
    m_nextAction = ProcessActionNone;
    // XML is the last step, so the run finishes with the card record as its success value.
    if (action == ProcessActionGenXML) {
        m_stopped = true;
        finishedWithResult(JNSwiperResult::successResult(QVariant::fromValue(m_swipeInfo)));
        return;
    }
    // The delegate is consulted here only after a card read. A false answer stops the run; nullopt
    // leaves m_stopped as beginAction set it.
    if (action == ProcessActionSwipe)
        if (auto* d = delegate())
            if (auto answer = d->processDidGetSwipeInfo(this, m_swipeInfo))
                m_stopped = !*answer;
    if (m_stopped) {
        LogManager::log(QStringLiteral("stopped"));
        return;
    }
    nextMove();
}

bool JNSwiperProcess::hasPin() const
{
    // An empty text counts as present: the cardholder entered no PIN.
    return m_swipeInfo && (!m_swipeInfo->encPin().isNull() || !m_swipeInfo->plainPin().isNull());
}

void JNSwiperProcess::nextMove()
{
    // chip is false when there is no record, so the dcData read further down is only reached with
    // a record present.
    const bool chip = m_swipeInfo && m_swipeInfo->isICMode();
    const bool emvReader = m_swiper && m_swiper->hasCapability(JNSwiperCapabilityEmvStep);
    unsigned next = ProcessActionNone;
    switch (m_currentAction) {
    case ProcessActionNone:
        next = ProcessActionSwipe;
        break;
    case ProcessActionSwipe:
        // A chip card on an EMV reader goes to EMV. When a PIN is already held, the step is
        // treated as the PIN step done and nextMove recurses once from InputPIN. Otherwise the PIN
        // step comes next.
        if (chip && emvReader) {
            next = ProcessActionEMV;
        } else if (hasPin()) {
            m_currentAction = ProcessActionInputPIN;
            nextMove();
            return;
        } else {
            next = ProcessActionInputPIN;
        }
        break;
    case ProcessActionInputPIN:
        // A chip card that has no dc data yet goes to EMV first; every other case goes to Encrypt.
        next = chip && m_swipeInfo->dcData().isNull() ? ProcessActionEMV : ProcessActionEncrypt;
        break;
    case ProcessActionEMV: next = ProcessActionEncrypt; break;
    case ProcessActionEncrypt: next = ProcessActionCalMAC; break;
    case ProcessActionCalMAC: next = ProcessActionGenXML; break;
    default: next = ProcessActionNone; break;
    }
    // A record with an empty plain amount and no PIN goes back to the PIN step instead of
    // encrypting. Example: an empty amount with a null encPin and a null plainPin gives InputPIN.
    if (next == ProcessActionEncrypt && m_swipeInfo && m_swipeInfo->plainAmount().isEmpty() && !hasPin())
        next = ProcessActionInputPIN;
    m_nextAction = next;
    continueBeforeAciton(next);
}

void JNSwiperProcess::continueBeforeAciton(unsigned action)
{
    m_stopped = false;
    auto* d = delegate();
    std::optional<bool> answer;
    // Only encrypt, MAC and XML are put to the delegate. Other steps, a missing delegate and a
    // nullopt answer all leave m_stopped false.
    if (d && action == ProcessActionEncrypt)
        answer = d->processWillBeginEncrypt(this, m_swipeInfo);
    else if (d && action == ProcessActionCalMAC)
        answer = d->processWillCalMac(this, m_swipeInfo);
    else if (d && action == ProcessActionGenXML)
        answer = d->processWillGenXML(this, m_swipeInfo);
    if (answer)
        m_stopped = !*answer;
    if (m_stopped) {
        LogManager::log(QStringLiteral("stopped"));
        return;
    }
    continueProcess();
}

void JNSwiperProcess::continueProcess()
{
    // When no step is queued and the current step comes before XML, nextMove is tried again; for
    // example, from None it picks Swipe.
    if (m_nextAction != ProcessActionNone)
        beginAction(m_nextAction);
    else if (m_currentAction < ProcessActionGenXML)
        nextMove();
}

void JNSwiperProcess::finishedWithResult(JNSwiperResultPtr result)
{
    // Clearing the callback is the reason reswipe checks for an empty callback and installs a new
    // one.
    m_actionCallBack = nullptr;
    if (auto* d = delegate())
        d->processFinished(this, result);
    // The reader is stopped only on a null or unsuccessful result, never after success.
    if ((!result || !result->isSuccess()) && m_swiper)
        m_swiper->stopSwiper();
}

void JNSwiperProcess::reswipe()
{
    LogManager::log(QStringLiteral("ReSwipe"));
    m_currentAction = ProcessActionSwipe;
    m_swipeInfo.reset();
    if (!m_swiper)
        return;
    // The callback from start is reused unless finishedWithResult has already cleared it.
    if (!m_actionCallBack) {
        std::weak_ptr<int> alive = m_alive;
        m_actionCallBack = [this, alive](JNSwiperResultPtr r) {
            if (alive.lock())
                dealResult(std::move(r));
        };
    }
    m_swiper->resetFactor();
    m_swiper->swipe(m_amount, m_actionCallBack);
}

void JNSwiperProcess::cancel()
{
    auto result = JNSwiperResult::resultWithCode(JNSwiperResultCancel);
    // A stopped process has no step in flight, so it finishes at once. Otherwise the Cancel code
    // goes through dealResult, which records it as the last result and then finishes the run.
    if (m_stopped)
        finishedWithResult(result);
    else
        dealResult(result);
}

void JNSwiperProcess::stop()
{
    // This only interrupts the reader's operation and does not call finishedWithResult itself.
    if (m_swiper && m_swiper->hasOperation())
        m_swiper->stopSwiper();
}

void JNSwiperProcess::appDidInputPin(const QString& pin)
{
    if (m_swipeInfo)
        m_swipeInfo->setPlainPin(pos::SecretText::fromString(pin));
    // The PIN step counts as complete even without a record, in which case the PIN is not kept.
    actionComplete(ProcessActionInputPIN);
}
