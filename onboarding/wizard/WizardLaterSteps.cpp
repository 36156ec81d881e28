#include "WizardFlow.h"

namespace wizard {

// The photo, album, industry, bill information and signature steps register here.
void registerLaterSteps() {}

} // namespace wizard
