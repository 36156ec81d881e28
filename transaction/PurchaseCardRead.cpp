// The reader's card-read step machine behind the sale driver: the driver is
// its transaction delegate, the sale's dialog delegate its screen side.
#include "PurchaseProcess.h"
#include "UnionPayMessageMaker.h"

#include <JNSwiperProcess.h>
#include <SaleScreenHooks.h>

namespace {

// Adapts the reader's JNSwiperProcess to the SaleCardRead interface. It builds and starts the step
// machine and relays each of its delegate hooks to the sale.
class ReaderCardRead : public QObject, public SaleCardRead, public JNSwiperProcessDelegate {
public:
    explicit ReaderCardRead(PurchaseProcess& sale)
        : m_sale(&sale)
    {
    }

    void start() override
    {
        // The static initializer runs only on the first start in the process, so the XML maker is
        // installed once and shared by every later read.
        static const bool xmlInstalled = [] {
            JNSwiperProcess::setXmlMaker([](const SwipeInfo& info, const QString& type) {
                return UnionPayMessageMaker::generationMessageDataWithSwipeInfo(&info, type);
            });
            return true;
        }();
        Q_UNUSED(xmlInstalled);
        // Parented to this adapter, so the machine is destroyed with it. The QPointer then reads
        // null, and stop() does nothing.
        m_machine = new JNSwiperProcess(this);
        m_machine->setDelegate(this);
        // The alert delegate is given the amount and the process before start, so the screen can
        // show the sum and act on the machine from its first step.
        SwiperAlertDelegate& alert = SaleScreenHooks::alertDelegate();
        m_machine->setUiDelegate(&alert);
        m_machine->setAmount(m_sale->amount());
        alert.setAmount(m_sale->amount());
        alert.setProcess(m_machine);
        m_machine->start();
    }

    void stop() override
    {
        if (m_machine)
            m_machine->stop();
    }

    // When the sale has been destroyed, the QPointer is null and each hook answers false instead
    // of the sale's own answer.
    std::optional<bool> processDidGetSwipeInfo(JNSwiperProcess*, const std::shared_ptr<SwipeInfo>& info) override
    {
        return m_sale ? m_sale->processDidGetSwipeInfo(info) : false;
    }
    std::optional<bool> processWillBeginEncrypt(JNSwiperProcess*, const std::shared_ptr<SwipeInfo>& info) override
    {
        return m_sale ? m_sale->processWillBeginEncrypt(info) : false;
    }
    std::optional<bool> processWillCalMac(JNSwiperProcess*, const std::shared_ptr<SwipeInfo>& info) override
    {
        return m_sale ? m_sale->processWillCalMac(info) : false;
    }
    std::optional<bool> processWillGenXML(JNSwiperProcess*, const std::shared_ptr<SwipeInfo>& info) override
    {
        return m_sale ? m_sale->processWillGenXML(info) : false;
    }
    // The result goes to the sale only while it still exists. With no sale, the finish is dropped.
    void processFinished(JNSwiperProcess*, JNSwiperResultPtr result) override
    {
        if (m_sale)
            m_sale->processFinished(result);
    }

private:
    QPointer<PurchaseProcess> m_sale;
    QPointer<JNSwiperProcess> m_machine;
};

} // namespace

// The default card-read step used by PurchaseProcess::start when no factory has been installed.
std::unique_ptr<SaleCardRead> PurchaseProcess::readerCardRead(PurchaseProcess& sale)
{
    return std::make_unique<ReaderCardRead>(sale);
}
