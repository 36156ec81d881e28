#pragma once
// Stands in for the signature screen until it is in the build: shows who is
// registering and leads back to the form.
#include "RegistrationSignature.h"
#include "ViewController.h"

class QPushButton;

class SignatureStandIn : public ViewController, public RegistrationSignatureScreen {
    Q_OBJECT
public:
    explicit SignatureStandIn(QObject* parent = nullptr);
    void setRegisterModel(std::shared_ptr<RegisterModel> model) override { m_model = std::move(model); }
    void complete(std::function<void(const QString& result)> done) override { m_done = std::move(done); }
    std::shared_ptr<RegisterModel> registerModel() const { return m_model; }
    QPushButton* backButton() const { return m_back; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<RegisterModel> m_model;
    std::function<void(const QString&)> m_done;
    QPushButton* m_back = nullptr;
};
