/*
 * Connects the sale UI's hooks to the app's own services. Each SaleUi field is set to a lambda
 * that forwards to the default message, the HUD and alert helpers, the popup box, the app delegate
 * or the networking client. Nothing is called here; the sale code invokes the hooks later.
 */
#include "SaleUiApp.h"

#include <PurchaseProcess.h>
#include <SaleUi.h>

#include <AppDelegate.h>
#include <DefaultMessage.h>
#include <FormBody.h>
#include <Networking.h>
#include <PopupAction.h>
#include <SignatureRegistration.h>
#include <ZUIAction.h>

namespace {

// What the application delegate reads of the sale at termination.
class UploadState : public QObject, public SignatureUploadState {
public:
    // The sale is the Qt parent, so this object goes away with it. The guarded pointer makes
    // isSaveImage answer false once the sale is gone.
    explicit UploadState(PurchaseProcess* process) : QObject(process), m_process(process) {}
    bool isSaveImage() const override { return m_process && m_process->isSaveImage(); }

private:
    QPointer<PurchaseProcess> m_process;
};

} // namespace

void app::wireSaleUi()
{
    auto& ui = SaleUi::shared();
    ui.merchantName = [] { return DefaultMessage::shareDefaultMessage()->scompany(); };
    ui.fixAmount = [] { return DefaultMessage::shareDefaultMessage()->fixamount(); };
    ui.showDarkHUD = [](const QString& text) { ZUIAction::showDarkHUD(text); };
    ui.showTimedAlert = [](const QString& title, const QString& message, double seconds) {
        ZUIAction::showAlertWithTitle(title, message, seconds);
    };
    ui.showHostedAlert = [](const QString& title, const QString& message, const QString& cancel, const QString& ok,
                            std::function<void()> cancelBack, std::function<void()> okBack, ViewController* host) {
        ZUIAction::shareZUIAction()->showAlerWithTitle(title, message, cancel, ok, std::move(cancelBack),
                                                       std::move(okBack), host);
    };
    ui.popupOn = [](const QString& title, const QString& message, const QString& button, ViewController* host) {
        // An empty cancel text gives a single-button box with no callbacks.
        PopupAction::popupWithTitle(title, message, button, QString(), nullptr, nullptr, host);
    };
    ui.goToMainTab = [] { AppDelegate::shared()->goToMainTab(); };
    ui.registerSaveImageProcess = [](PurchaseProcess* process) {
        // UploadState has no meta-object of its own, so findChild<UploadState*>
        // would take the sale's first child of any kind: look by C++ type.
        UploadState* state = nullptr;
        // Reusing an existing state keeps repeated registrations of the same sale from adding
        // another child each time.
        for (QObject* child : process->children()) {
            if ((state = dynamic_cast<UploadState*>(child)))
                break;
        }
        if (!state)
            state = new UploadState(process);
        AppDelegate::shared()->setSaveImageProcess(state);
    };
    ui.dismissSignature = [](ViewController* screen, std::function<void()> done) {
        screen->dismissViewControllerAnimated(true, std::move(done));
    };
    ui.postForm = [](const SaleForm& form, std::function<void(const QByteArray&)> reply) {
        // Plain pairs are added first, then the signature when the form is signed, then the JPEG
        // parts, in that order.
        FormBody body;
        for (const auto& [name, value] : form.pairs)
            body.add(name, value);
        if (form.isSigned)
            body.sign(form.signKey);
        for (const auto& [name, jpeg] : form.jpegPairs)
            body.addJpeg(name, jpeg);
        // The form POST appends the version suffix to the encoded body and waits up to 60 seconds.
        // The reply gets a null array on failure.
        Networking::networkingWithHTTPOfPostTo(form.url, body.encoded(), std::move(reply));
    };
}
