/*
 * Registers a factory for each later wizard step under its class name, so that ScreenRegistry can
 * make a fresh screen each time that name is opened. It then adds the walkthrough scenario.
 */
#include "CitySelectViewController.h"
#include "ImagePickerViewController.h"
#include "IndustryViewController.h"
#include "InterviewStepSixViewController.h"
#include "InterviewThreeViewController.h"
#include "ScreenRegistry.h"
#include "WizardFlow.h"
#include "WizardWalkthrough.h"

namespace wizard {

// The photo, industry, bill information, city, signature and remark steps.
void registerLaterSteps()
{
    ScreenRegistry::registerScreen(QStringLiteral("ImagePickerViewController"), [] { return new ImagePickerViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("IndustryViewController"), [] { return new IndustryViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("InterviewStepSixViewController"), [] { return new InterviewStepSixViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("CitySelectViewController"), [] { return new CitySelectViewController; });
    // The signature step; without this entry, presenting the signature step would fall through to
    // the continuation with no signature.
    ScreenRegistry::registerScreen(QStringLiteral("InterviewThreeViewController"), [] { return new InterviewThreeViewController; });
    ScreenRegistry::registerScreen(QStringLiteral("InterviewStepNineViewController"), [] { return new InterviewStepNineViewController; });
    // Adds the "wizard" scenario as part of the same registration call.
    registerWalkthrough();
}

} // namespace wizard
