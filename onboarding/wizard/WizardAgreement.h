#pragma once
// The wizard's way through the merchant agreement: the agreement screen is
// pushed with a continue callback; agreeing presents the signature step, and
// the signature it hands back goes into the record before the identity step
// of the record's kind is pushed.
#include "WizardFlow.h"

namespace wizard {

// Pushes "InterviewTwoViewController" (or a stand-in when no agreement screen
// is registered) on `from`'s stack with the continue callback set. Null when
// nothing was pushed.
ViewController* pushAgreement(ViewController* from, const Record& record);

// The agreement's continuation: stores the signature as the record's
// signImage and pushes "IndividualViewController" when the record's
// shopperType is "0", "InterviewStepThreeViewController" otherwise.
ViewController* pushNextViewController(ViewController* agreement, const Record& record, const QImage& signImage);

// Presents the signature step over the agreement, with the continuation as its
// delegate; when no signature step is registered the continuation runs at once
// without a signature. Does nothing while the agreement presents another screen.
void presentSignatureStep(ViewController* agreement, const Record& record);

} // namespace wizard
