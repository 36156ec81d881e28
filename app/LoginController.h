#pragma once
#include "ViewController.h"

class QLineEdit;

// The merchant's login screen, root of the launch stack.
class LoginController : public ViewController {
    Q_OBJECT
public:
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    QLineEdit* userIdField() const { return m_userIdField; }
    QLineEdit* userPassField() const { return m_userPassField; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QLineEdit* m_userIdField = nullptr;
    QLineEdit* m_userPassField = nullptr;
};
