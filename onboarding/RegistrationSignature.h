#pragma once
// What the registration screen needs of the signature screen
// ("SignViewController"), which it makes by class name: the record to sign and
// send, and the callback that hears "success" or any other outcome.
#include <QString>
#include <functional>
#include <memory>

class RegisterModel;

class RegistrationSignatureScreen {
public:
    virtual ~RegistrationSignatureScreen() = default;
    virtual void setRegisterModel(std::shared_ptr<RegisterModel> model) = 0;
    virtual void complete(std::function<void(const QString& result)> done) = 0;
};
