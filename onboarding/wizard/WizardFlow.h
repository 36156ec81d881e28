#pragma once
// How the face-sign wizard's screens hand on the one registration record and
// open each other. Every step is made by class name through ScreenRegistry,
// receives the record (WizardStepScreen) before it is pushed, writes its
// fields into it and pushes the next step with the same record.
#include "PickerModels.h"
#include "RegisterModel.h"
#include "WizardStep.h"

#include <QList>
#include <QString>
#include <memory>

class ViewController;

namespace wizard {

using Record = std::shared_ptr<RegisterModel>;

// Makes the step by class name, hands it the record and pushes it on `from`'s
// navigation stack, animated. Pushes only while `from` is the top screen, so a
// second tap before the first push has finished opens nothing more. Returns the
// pushed screen, or null when nothing was pushed (not on top, no stack, or no
// such screen registered).
ViewController* pushNext(ViewController* from, const QString& className, const Record& record);
// The same with a screen already made (deleted when it cannot be pushed).
ViewController* pushNext(ViewController* from, ViewController* next, const Record& record);

// The bank, province and city rows that the bill information step fetches and
// the settlement account step offers, kept in the record as one map per row
// under the back end's own keys.
QList<Bank> banks(const RegisterModel& record);
void setBanks(RegisterModel& record, const QList<Bank>& rows);
QList<Provincial> provinces(const RegisterModel& record);
void setProvinces(RegisterModel& record, const QList<Provincial>& rows);
QList<City> cities(const RegisterModel& record);
void setCities(RegisterModel& record, const QList<City>& rows);

// The wizard's operations on the app host.
QString querymerchantUrl();
QString ajaxsidUrl();
QString merchantregUrl();

// Registers the start, profile, mobile number, code, identity and settlement
// account screens by class name (called from the onboarding registration).
void registerScreens();

} // namespace wizard
