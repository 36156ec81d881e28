#pragma once
// The face-sign wizard hands one registration record from step to step: each
// step is given it before it is pushed. Steps made by class name are reached
// through this.
#include <memory>

class RegisterModel;

class WizardStepScreen {
public:
    virtual ~WizardStepScreen() = default;
    virtual void setRegisterModel(std::shared_ptr<RegisterModel> model) = 0;
};
