#include "WizardAgreement.h"
#include "NavigationController.h"
#include "PlaceholderViewController.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcWizard)

namespace wizard {

namespace {
const QString kAgreement = QStringLiteral("InterviewTwoViewController");

SignatureStep& signatureStep()
{
    static SignatureStep step;
    return step;
}
} // namespace

void setSignatureStep(SignatureStep step) { signatureStep() = std::move(step); }

ViewController* pushAgreement(ViewController* from, const Record& record)
{
    NavigationController* nav = from ? from->navigationController() : nullptr;
    if (!nav || nav->topViewController() != from)
        return nullptr;
    ViewController* vc = ScreenRegistry::create(kAgreement);
    auto* agreement = dynamic_cast<AgreementScreen*>(vc);
    if (!agreement) {
        delete vc;
        auto* standIn = new PlaceholderViewController(QStringLiteral("商户协议"), kAgreement);
        vc = standIn;
        agreement = standIn;
    }
    // The agreement calls this when the merchant agrees; without it the
    // agreement's button would lead nowhere.
    QPointer<ViewController> screen(vc);
    agreement->back([screen, record] {
        if (screen)
            presentSignatureStep(screen, record);
    });
    return pushNext(from, vc, record);
}

void presentSignatureStep(ViewController* agreement, const Record& record)
{
    if (!agreement)
        return;
    // The stack presents for its screens: one presentation at a time.
    ViewController* host = agreement->navigationController();
    if (!host || host->presentedViewController())
        return;
    QPointer<ViewController> screen(agreement);
    auto signed_ = [screen, record](const QImage& image) {
        if (screen)
            pushNextViewController(screen, record, image);
    };
    if (!signatureStep()) {
        qCWarning(lcWizard) << "no signature step; the wizard goes on without a signature";
        signed_(QImage());
        return;
    }
    signatureStep()(host, record, signed_);
}

ViewController* pushNextViewController(ViewController* agreement, const Record& record, const QImage& signImage)
{
    if (!agreement || !record)
        return nullptr;
    record->setSignImage(signImage);
    const QString next = record->shopperType() == QLatin1String("0") ? QStringLiteral("IndividualViewController")
                                                                     : QStringLiteral("InterviewStepThreeViewController");
    return pushNext(agreement, next, record);
}

} // namespace wizard
