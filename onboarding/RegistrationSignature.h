#pragma once
// What the registration and resubmission screens need of the signature screen
// ("SignViewController"), which they make by class name: the record to sign
// and send (exactly one of the two, which also chooses the road), and the
// callback that hears the outcome.
//
// The callback hears "success" once the back end has accepted the record and
// "failure" once it has refused it; on either the signature screen closes
// afterwards (an opener may close it itself from the callback: the screen then
// does not close twice). Lost replies and photograph failures keep the screen
// up for another attempt and call nothing.
#include <QString>
#include <functional>
#include <memory>

class PatchBoltModel;
class RegisterModel;

class RegistrationSignatureScreen {
public:
    virtual ~RegistrationSignatureScreen() = default;
    // A new registration: photographs with uploadphoto.do, then merchantreg.
    virtual void setRegisterModel(std::shared_ptr<RegisterModel> model) = 0;
    // A resubmission: retaken photographs (if any) with updatephoto.do, then updateshopper.
    virtual void setPatchBoltModel(std::shared_ptr<PatchBoltModel> model) = 0;
    virtual void complete(std::function<void(const QString& result)> done) = 0;
};
