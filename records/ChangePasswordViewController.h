#pragma once
// "修改密码" of the tab shell: the old password, checked against the stored
// login password, and the new one twice (6 to 20 characters, as on the live
// change screen). A success ends the session and takes the fee profile too.
#include "ViewController.h"

#include <QPointer>

class FilteredField;
class QLabel;
class QPushButton;
class ServeForVCOfTextfield;

class ChangePasswordViewController : public ViewController {
    Q_OBJECT
public:
    explicit ChangePasswordViewController(QObject* parent = nullptr);
    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    void changePasswordButtonAction();
    void networking();
    void parseData(const QByteArray& body);
    void resetValueOfDefaultMessage();

    FilteredField* oldPasswordTextfield() const { return m_old; }
    FilteredField* getPasswordTextfield() const { return m_new; }
    FilteredField* againGetPasswordTextfield() const { return m_again; }
    QPushButton* changePasswordButton() const { return m_button; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* operatorLabel() const { return m_operatorLabel; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createUI();
    void checkNewPassword();
    void refuse(const QString& message, std::function<void()> after);
    void beginEditing(FilteredField* field);

    FilteredField* m_old = nullptr;
    FilteredField* m_new = nullptr;
    FilteredField* m_again = nullptr;
    QPushButton* m_button = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_operatorLabel = nullptr;
    QPointer<ServeForVCOfTextfield> m_serve;
    bool m_checking = false;
};
