#pragma once
// How the face-sign wizard's screens hand on the one registration record and
// open each other. Every step is made by class name through ScreenRegistry,
// receives the record before it is pushed, writes its fields into it and
// pushes the next step with the same record.
#include "PickerModels.h"
#include "RegisterModel.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class ViewController;

// A screen of the wizard: takes the shared record from its opener.
class WizardStep {
public:
    virtual ~WizardStep() = default;
    virtual void setRegisterModel(std::shared_ptr<RegisterModel> record) = 0;
    virtual std::shared_ptr<RegisterModel> registerModel() const = 0;
};

// Receives the merchant's drawn signature from the wizard's signature step.
class InterviewThreeViewControllerDelegate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void pushNextViewController(const QImage& signImage) = 0;
};

// The wizard's signature step ("InterviewThreeViewController"): presented
// modally in its own navigation controller; "完 成" with a drawing calls the
// delegate, then the screen dismisses itself. The delegate is held weakly.
class WizardSignatureScreen {
public:
    virtual ~WizardSignatureScreen() = default;
    virtual void setDelegate(InterviewThreeViewControllerDelegate* delegate) = 0;
};

namespace wizard {

using Record = std::shared_ptr<RegisterModel>;

// The screens the wizard's steps open by class name, in the order of the way
// through; the mobile number step's verification code last.
inline constexpr ScreenOpening kProfileStep = ScreenOpening::of<WizardStep>("InterviewOneViewController");
inline constexpr ScreenOpening kAgreement = ScreenOpening::of<AgreementScreen>("InterviewTwoViewController");
inline constexpr ScreenOpening kSignatureStep = ScreenOpening::of<WizardSignatureScreen>("InterviewThreeViewController");
inline constexpr ScreenOpening kIndividualIdentity = ScreenOpening::of<WizardStep>("IndividualViewController");
inline constexpr ScreenOpening kEnterpriseIdentity = ScreenOpening::of<WizardStep>("InterviewStepThreeViewController");
inline constexpr ScreenOpening kPhotographs = ScreenOpening::of<WizardStep>("ImagePickerViewController");
inline constexpr ScreenOpening kIndustry = ScreenOpening::of<WizardStep>("IndustryViewController");
inline constexpr ScreenOpening kBillInformation = ScreenOpening::of<WizardStep>("InterviewStepSixViewController");
inline constexpr ScreenOpening kSettlementAccount = ScreenOpening::of<WizardStep>("InterviewStepEightViewController");
inline constexpr ScreenOpening kVerificationCode = ScreenOpening::of<WizardStep>("PersonalIdentificationNumberViewController");
inline constexpr ScreenOpening kOpenings[] = {kProfileStep,       kAgreement,   kSignatureStep, kIndividualIdentity,
                                              kEnterpriseIdentity, kPhotographs, kIndustry,      kBillInformation,
                                              kSettlementAccount,  kVerificationCode};

// Makes the step of that opening (one of the above), hands it the record and
// pushes it on `from`'s navigation stack, animated. Pushes only while `from`
// is the top screen, so a second tap before the first push has finished opens
// nothing more. Returns the pushed screen, or null when nothing was pushed
// (not on top, no stack, or no such screen registered).
ViewController* pushStep(ViewController* from, const ScreenOpening& next, const Record& record);
// The same with a screen already made (deleted when it cannot be pushed).
ViewController* pushStep(ViewController* from, ViewController* next, const Record& record);

// The bank, province and city rows that the bill information step fetches and
// the settlement account step offers, kept in the record.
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

// Registers every wizard screen by class name (called from the onboarding
// registration); the photo, album, bill information and signature steps are
// registered by registerLaterSteps().
void registerScreens();
void registerLaterSteps();

} // namespace wizard

Q_DECLARE_METATYPE(Bank)
Q_DECLARE_METATYPE(Provincial)
Q_DECLARE_METATYPE(City)
