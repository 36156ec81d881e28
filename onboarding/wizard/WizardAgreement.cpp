/*
 * Chains the agreement, signature and identity steps around one shared record. pushAgreement
 * pushes the agreement screen and hooks its back handler to present the signature step. The
 * signature image, or an empty image when no signature screen is registered, goes to
 * pushNextViewController. That function stores the image in the record and pushes the identity
 * step that matches the shopper type.
 */
#include "WizardAgreement.h"
#include "NavigationController.h"
#include "PlaceholderViewController.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "SignNavController.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcWizard)

namespace wizard {

namespace {
// Lives as long as the agreement screen; the signature step holds it weakly.
class AgreementContinuation : public InterviewThreeViewControllerDelegate {
public:
    AgreementContinuation(ViewController* agreement, Record record)
        : InterviewThreeViewControllerDelegate(agreement)
        , m_agreement(agreement)
        , m_record(std::move(record))
    {
    }
    void pushNextViewController(const QImage& signImage) override
    {
        // If the agreement screen is gone, the signature is dropped and nothing is pushed.
        if (m_agreement)
            wizard::pushNextViewController(m_agreement, m_record, signImage);
    }

private:
    QPointer<ViewController> m_agreement;
    Record m_record;
};
} // namespace

ViewController* pushAgreement(ViewController* from, const Record& record)
{
    NavigationController* nav = from ? from->navigationController() : nullptr;
    // Only the top screen may push, so a second call while the agreement is already on its way
    // returns nullptr.
    if (!nav || nav->topViewController() != from)
        return nullptr;
    ViewController* vc = kAgreement.create();
    auto* agreement = dynamic_cast<AgreementScreen*>(vc);
    if (!agreement) {
        // When the registry entry is not an AgreementScreen, a placeholder built with the entry's
        // name takes its place, so there is still a back handler to hook.
        auto* standIn = new PlaceholderViewController(QStringLiteral("商户协议"), kAgreement.name());
        vc = standIn;
        agreement = standIn;
    }
    QPointer<ViewController> screen(vc);
    agreement->back([screen, record] {
        if (screen)
            presentSignatureStep(screen, record);
    });
    return pushStep(from, vc, record);
}

void presentSignatureStep(ViewController* agreement, const Record& record)
{
    if (!agreement)
        return;
    // The stack presents for its screens: one presentation at a time.
    ViewController* host = agreement->navigationController();
    if (!host || host->presentedViewController())
        return;
    ViewController* vc = kSignatureStep.create();
    auto* signature = dynamic_cast<WizardSignatureScreen*>(vc);
    if (!signature) {
        qCWarning(lcWizard) << "no signature step registered; the wizard goes on without a signature";
        pushNextViewController(agreement, record, QImage());
        return;
    }
    if (auto* step = dynamic_cast<WizardStep*>(vc))
        step->setRegisterModel(record);
    signature->setDelegate(new AgreementContinuation(agreement, record));
    agreement->presentViewController(new SignNavController(vc), true);
}

ViewController* pushNextViewController(ViewController* agreement, const Record& record, const QImage& signImage)
{
    if (!agreement || !record)
        return nullptr;
    record->setSignImage(signImage);
    // Only "0" selects the individual step; "1", an empty type or any other value gets the
    // enterprise step.
    const bool individual = record->shopperType() == QLatin1String("0");
    return pushStep(agreement, individual ? kIndividualIdentity : kEnterpriseIdentity, record);
}

} // namespace wizard
