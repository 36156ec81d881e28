#pragma once
// The screen side of a card sale, one per process: the card prompt, the
// re-swipe offer after a failed read, the PIN prompt of readers that ask for
// it, the waiting notice while the sale goes to the host, and the reader
// connection notices. Its notices are system alert views shown one at a time:
// a new one closes the one before without running its button handling. Every
// button but "重刷" cancels the running step machine and returns home.
#include "JNSwiperFunction.h"
#include "SaleScreenHooks.h"
#include "ZAlertView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

class ZAlertView;
class CardReadSteps;
class JNSwiperProcess;

class AlertDelegate : public QObject, public SwiperAlertDelegate {
    Q_OBJECT
public:
    // Tags the button handling tells apart.
    static constexpr int kReSwipeTag = 55;
    static constexpr int kPinEntryTag = 33;

    static AlertDelegate* sharedInstance();
    // True once the shared instance has been made (it observes the reader
    // connection from then on).
    static bool exists();

    void setAmount(const QString& amount) override { m_amount = amount; }
    QString amount() const { return m_amount; }
    // The running sale's step machine, held weakly: the reader layer's
    // JNSwiperProcess, or any QObject that implements CardReadSteps.
    void setProcess(JNSwiperProcess* process) override;
    void setProcess(QObject* process) { m_process = process; }
    QObject* process() const { return m_process; }

    void showAlert(ZAlertView* alert);
    void hideSwipe() override;
    void showWaiting(const QString& message) override;
    void showAlertMsg(const QString& message) override;
    // A one-button notice ("提示", "确定") in place of the current one, whose
    // button only closes it: the step machine runs on (an input refused on a
    // PIN or amount screen leaves that entry open).
    void showNotice(const QString& message);
    ZAlertView* currentAlert() const { return m_currentAlert; }

    // Calls of the step machine.
    void notifySwipe(JNSwiperProcess* process) override;
    void notifyReSwipe(JNSwiperProcess* process, JNSwiperResultPtr result) override;
    void notifyInputPin(JNSwiperProcess* process, bool appInput) override;
    void notifySwipe(QObject* process);
    void notifyReSwipe(QObject* process, const JNSwiperResultPtr& result);
    void notifyInputPin(QObject* process, bool appInput);
    bool notifySelectApp(QObject* process, const QStringList& applications) { return false; }

    void appInputPin(const QString& message);
    void inputOver(const QString& pin);
    void inputCancel();
    // Error text for a PIN-entry alert whose field does not hold 6 characters; null otherwise.
    QString validate(ZAlertView* alert) const;
    QString alertText(ZAlertView* alert) const;

    void alertViewClickedButtonAtIndex(ZAlertView* alert, int index);
    void connectStateChanged(const QVariantMap& userInfo);

    // The reader choice: an action sheet of reader types; the chosen one is
    // connected through the connection service.
    void reloadSwiper(JNSwiperCompletion callback);
    void actionSheetClickedButtonAtIndex(int index);

    // How the on-phone PIN screen is brought up for the amount text ("￥12.00").
    // The default pushes the phone PIN pad, which reports through inputOver and inputCancel.
    using PinScreenPresenter = std::function<void(const QString& amountText)>;
    void setPinScreenPresenter(PinScreenPresenter presenter) { m_pinPresenter = std::move(presenter); }

    // Makes `alert` a notice of this delegate: its buttons come back to the button handling.
    void adopt(ZAlertView* alert, int tag = 0);
    static int tagOf(const ZAlertView* alert);

private:
    AlertDelegate();
    // The running step machine's operations; nothing when there is none.
    void stepsReswipe();
    void stepsCancel();
    void stepsPin(const QString& pin);
    bool stepsIsChip() const;
    ZAlertView* makeAlert(const QString& title, const QString& message, const QString& cancel,
                          const QStringList& others, bool delegated, int tag = 0);
    QString m_amount;
    QPointer<QObject> m_process;
    QPointer<ZAlertView> m_currentAlert;
    JNSwiperCompletion m_connectCallback;
    PinScreenPresenter m_pinPresenter;
};
