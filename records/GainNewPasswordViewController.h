/*
 * A portrait-only screen controller that keeps the mobile number handed in through setTel, the two
 * password fields and the next button; the accessors let other code read and drive them. The
 * widget pointers start as null.
 */
#pragma once
// "修改密码": step 2 of the reset of a forgotten password: the new password
// twice, sent for the mobile number that step 1 proved.
#include "ViewController.h"

#include <QPointer>

class FilteredField;
class QPushButton;
class ServeForVCOfTextfield;

class GainNewPasswordViewController : public ViewController {
    Q_OBJECT
public:
    explicit GainNewPasswordViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    void setTel(const QString& tel) { m_tel = tel; }
    QString tel() const { return m_tel; }
    FilteredField* passwordTextfield() const { return m_passwordTextfield; }
    FilteredField* againTextfield() const { return m_againTextfield; }
    QPushButton* nextButton() const { return m_nextButton; }

    void nextButtonAction();
    void networking();
    void parseData(const QByteArray& body);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QString m_tel;
    FilteredField* m_passwordTextfield = nullptr;
    FilteredField* m_againTextfield = nullptr;
    QPushButton* m_nextButton = nullptr;
    // A guarded pointer that reads as null once the helper object is destroyed, so every use must
    // check it first.
    QPointer<ServeForVCOfTextfield> m_serve;
};
