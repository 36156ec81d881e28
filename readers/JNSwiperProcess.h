#pragma once
// The card side of one sale as a step machine on the current reader: read the
// card, take the PIN, the chip step, encrypt, MAC, XML. After each step the next
// one is chosen from the card-read record and the reader's capabilities; before
// encrypt, MAC and XML the transaction delegate is asked whether to go on.
// Main thread only.
#include "JNSwiperResult.h"
#include "JNSwiperFunction.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class JNSwiper;
class JNSwiperProcess;
class SwiperAlertDelegate;
class SwipeInfo;

// Process actions.
enum JNSwiperProcessAction : unsigned {
    ProcessActionNone = 0,
    ProcessActionSwipe = 1,
    ProcessActionInputPIN = 2,
    ProcessActionEMV = 3,
    ProcessActionEncrypt = 4,
    ProcessActionCalMAC = 5,
    ProcessActionGenXML = 6,
};

// The transaction delegate (the sale driver). The questions answer nothing
// (std::nullopt) when the delegate does not answer them: the machine goes on.
class JNSwiperProcessDelegate {
public:
    virtual ~JNSwiperProcessDelegate() = default;
    virtual std::optional<bool> processDidGetSwipeInfo(JNSwiperProcess* p, const std::shared_ptr<SwipeInfo>& info) { Q_UNUSED(p); Q_UNUSED(info); return std::nullopt; }
    virtual std::optional<bool> processWillBeginEncrypt(JNSwiperProcess* p, const std::shared_ptr<SwipeInfo>& info) { Q_UNUSED(p); Q_UNUSED(info); return std::nullopt; }
    virtual std::optional<bool> processWillCalMac(JNSwiperProcess* p, const std::shared_ptr<SwipeInfo>& info) { Q_UNUSED(p); Q_UNUSED(info); return std::nullopt; }
    virtual std::optional<bool> processWillGenXML(JNSwiperProcess* p, const std::shared_ptr<SwipeInfo>& info) { Q_UNUSED(p); Q_UNUSED(info); return std::nullopt; }
    virtual void processFinished(JNSwiperProcess* p, JNSwiperResultPtr result) = 0;
};

class JNSwiperProcess : public QObject {
    Q_OBJECT
public:
    // The XML step's document (the card-data XML message of the engine);
    // installed by the engine, empty text without it.
    using XmlMaker = std::function<QString(const SwipeInfo& info, const QString& transactionType)>;
    static void setXmlMaker(XmlMaker maker);

    // Bound to the connection service's current reader.
    explicit JNSwiperProcess(QObject* parent = nullptr);
    ~JNSwiperProcess() override;

    // Begins the card read when the reader is available; otherwise nothing.
    void start();
    void reswipe();
    void cancel();
    void stop();
    void appDidInputPin(const QString& pin);
    void requestSelectApplications(const QStringList& apps) { Q_UNUSED(apps); }
    void appDidSelectApplication(int index) { Q_UNUSED(index); }

    // Delegates, held weakly (a QObject delegate that goes away is dropped).
    JNSwiperProcessDelegate* delegate() const;
    void setDelegate(JNSwiperProcessDelegate* d);
    SwiperAlertDelegate* uiDelegate() const;
    void setUiDelegate(SwiperAlertDelegate* d);

    const QString& amount() const { return m_amount; }
    void setAmount(const QString& a) { m_amount = a; }
    std::shared_ptr<SwipeInfo> swipeInfo() const { return m_swipeInfo; }
    unsigned currentAction() const { return m_currentAction; }
    unsigned nextAction() const { return m_nextAction; }
    JNSwiperResultPtr lastActionResult() const { return m_lastActionResult; }
    JNSwiper* swiper() const { return m_swiper; }
    bool stopped() const { return m_stopped; }
    void setStopped(bool s) { m_stopped = s; }
    const QString& name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }
    const QString& transactionType() const { return m_transactionType; }
    void setTransactionType(const QString& t) { m_transactionType = t; }

    // The step machine's parts (also reached by tests).
    void beginAction(unsigned action);
    void dealResult(JNSwiperResultPtr result);
    void actionComplete(unsigned action);
    void nextMove();

    static const char* actionName(unsigned action);

private:
    void swipeCard();
    void inputPin();
    void beginEMV();
    void encrypt();
    void calMac();
    void genXML();
    void actionFailed(unsigned action);
    void continueBeforeAciton(unsigned action);
    void continueProcess();
    void finishedWithResult(JNSwiperResultPtr result);
    bool hasPin() const;

    JNSwiperCompletion m_actionCallBack;
    bool m_stopped = false;
    QString m_name;
    QString m_transactionType;
    std::shared_ptr<SwipeInfo> m_swipeInfo;
    unsigned m_currentAction = ProcessActionNone;
    JNSwiperResultPtr m_lastActionResult;
    JNSwiperProcessDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateGuarded = false;
    SwiperAlertDelegate* m_uiDelegate = nullptr;
    QPointer<QObject> m_uiGuard;
    bool m_uiGuarded = false;
    QString m_amount;
    JNSwiper* m_swiper = nullptr; // the process-wide reader
    unsigned m_nextAction = ProcessActionNone;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
