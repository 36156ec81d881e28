#pragma once
// The wizard's way through the merchant agreement: the agreement screen is
// pushed with a continue callback; agreeing presents the signature step, and
// the signature it hands back goes into the record before the identity step
// of the record's kind is pushed.
#include "WizardFlow.h"

#include <QImage>
#include <functional>

namespace wizard {

// Pushes "InterviewTwoViewController" (or a stand-in when no agreement screen
// is registered) on `from`'s stack with the continue callback set. Null when
// nothing was pushed.
ViewController* pushAgreement(ViewController* from, const Record& record);

// The agreement's continuation: stores the signature as the record's
// signImage and pushes "IndividualViewController" when the record's
// shopperType is "0", "InterviewStepThreeViewController" otherwise.
ViewController* pushNextViewController(ViewController* agreement, const Record& record, const QImage& signImage);

// Shows the signature step over `host` (the agreement's stack) for the record;
// `signed_` gets the drawing (not called when the merchant goes back).
using SignatureStep = std::function<void(ViewController* host, const Record& record,
                                         std::function<void(const QImage&)> signed_)>;
void setSignatureStep(SignatureStep step);
// Installs the library's signature step ("InterviewThreeViewController") as the one shown.
void installSignatureStep();

// Presents the signature step over the agreement's stack with the continuation;
// without a signature step the continuation runs at once without a signature.
// Does nothing while the stack presents another screen.
void presentSignatureStep(ViewController* agreement, const Record& record);

} // namespace wizard
