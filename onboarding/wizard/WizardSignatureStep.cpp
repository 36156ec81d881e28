#include "WizardAgreement.h"

// The signature step is a screen of this library with its own delegate; this
// is the one place that knows its type. (Included outright: a compiler cache
// does not notice a header that a conditional include once did not find.)
#include "InterviewThreeViewController.h"
#include "SignNavController.h"

#include <QObject>

namespace wizard {

namespace {
// Lives as long as the agreement screen; the signature step holds it weakly.
class SignatureContinuation : public QObject, public InterviewThreeViewControllerDelegate {
public:
    SignatureContinuation(QObject* owner, std::function<void(const QImage&)> signed_)
        : QObject(owner)
        , m_signed(std::move(signed_))
    {
    }
    void pushNextViewController(const QImage& signature) override
    {
        if (m_signed)
            m_signed(signature);
    }

private:
    std::function<void(const QImage&)> m_signed;
};
} // namespace

void installSignatureStep()
{
    setSignatureStep([](ViewController* host, const Record& record, std::function<void(const QImage&)> signed_) {
        auto* step = new InterviewThreeViewController;
        step->setRegisterModel(record);
        step->setDelegate(new SignatureContinuation(host, std::move(signed_)));
        host->presentViewController(new SignNavController(step), true);
    });
}

} // namespace wizard

