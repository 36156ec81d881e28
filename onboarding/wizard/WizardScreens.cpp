/*
 * Registers the wizard's earlier screens by class name. These are the start screen, the profile
 * step, the two mobile number screens, both identity steps and the settlement account. It then
 * chains the later steps, so a single call registers every screen that the wizard's files add. The
 * names must match the strings used by openings and walkthrough steps, since screens are made by
 * name.
 */
#include "IdentitySteps.h"
#include "InterviewOneViewController.h"
#include "InterviewStepEightViewController.h"
#include "InterviewViewController.h"
#include "MobileNumberSteps.h"
#include "ScreenRegistry.h"
#include "WizardFlow.h"

namespace wizard {

void registerScreens()
{
    ScreenRegistry::registerScreen(QStringLiteral("InterviewViewController"), [] { return new InterviewViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("InterviewOneViewController"), [] { return new InterviewOneViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("ChangeMobileNumberViewController"),
                                   [] { return new ChangeMobileNumberViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("PersonalIdentificationNumberViewController"),
                                   [] { return new PersonalIdentificationNumberViewController; });
    // The two identity steps; the agreement's continuation opens one or the other depending on the
    // record's shopper type.
    ScreenRegistry::registerScreen(QStringLiteral("IndividualViewController"), [] { return new IndividualViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("InterviewStepThreeViewController"),
                                   [] { return new InterviewStepThreeViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("InterviewStepEightViewController"),
                                   [] { return new InterviewStepEightViewController; });
    // Chained here, so callers need only registerScreens.
    registerLaterSteps();
}

} // namespace wizard
