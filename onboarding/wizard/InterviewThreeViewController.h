#pragma once
// "个性签名": the wizard's signature step, in landscape. "完 成" hands the drawn
// signature to the delegate and closes; the back arrow closes without it.
// "商户面签进件备注" (InterviewStepNineViewController): a bordered remark area
// whose submit button does nothing.
#include "ViewController.h"
#include "WizardFlow.h"

#include <QImage>
#include <QPointer>
#include <memory>

class QPushButton;
class QTextEdit;
class RegisterModel;
class ZSignView;

class InterviewThreeViewController : public ViewController, public WizardSignatureScreen, public WizardStep {
    Q_OBJECT
public:
    explicit InterviewThreeViewController(QObject* parent = nullptr);

    // The delegate is held weakly: one that has gone is not called.
    void setDelegate(InterviewThreeViewControllerDelegate* delegate) override { m_delegate = delegate; }
    // Declared for the record; the screen neither reads nor writes it.
    void setRegisterModel(std::shared_ptr<RegisterModel> model) override { m_registerModel = std::move(model); }
    std::shared_ptr<RegisterModel> registerModel() const override { return m_registerModel; }

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Landscape; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Landscape; }

    ZSignView* signatureView() const { return m_signatureView; }
    QPushButton* clearButton() const { return m_clearButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    void backButtonAction();
    void clearButtonAction();
    void saveButtonAction();

protected:
    void viewDidLoad() override;

private:
    void setUI();
    QPointer<InterviewThreeViewControllerDelegate> m_delegate;
    std::shared_ptr<RegisterModel> m_registerModel;
    ZSignView* m_signatureView = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};

class InterviewStepNineViewController : public ViewController {
    Q_OBJECT
public:
    explicit InterviewStepNineViewController(QObject* parent = nullptr);
    QTextEdit* textview() const { return m_textview; }
    QPushButton* submitButton() const { return m_submitButton; }
    void submitButtonAction() {}

protected:
    void viewDidLoad() override;

private:
    void createUI();
    QWidget* m_backView = nullptr;
    QTextEdit* m_textview = nullptr;
    QPushButton* m_submitButton = nullptr;
};
