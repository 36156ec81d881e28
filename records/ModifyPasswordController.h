#pragma once
// "密码修改": the logged-in merchant changes the login password: the old one,
// checked against the stored login password, and the new one twice. A success
// logs the merchant out.
#include "ViewController.h"

#include <QPointer>

class FilteredField;
class QLabel;
class QPushButton;
class ServeForVCOfTextfield;

class ModifyPasswordController : public ViewController {
    Q_OBJECT
public:
    explicit ModifyPasswordController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    FilteredField* oldPassField() const { return m_oldPassField; }
    FilteredField* newPassField() const { return m_newPassField; }
    FilteredField* newPassAgainField() const { return m_newPassAgainField; }
    QPushButton* nextButton() const { return m_nextButton; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* mobileLabel() const { return m_mobileLabel; }

    void nextButtonAction();
    // Drops characters outside the allowed ranges, then the first space.
    void textFieldDidChange(FilteredField* field);
    // Keeps the allowed characters of a text (emoji and other symbols go).
    static QString allowedCharacters(const QString& text);
    void networking();
    void parseData(const QByteArray& body);
    void resetValueOfDefaultMessage();
    // The view back at the top of the window, in a short animation
    // ("ResizeForKeyboard"); no control calls it.
    void resumeView();
    static constexpr double kResumeSeconds = 0.3;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void checkNewPassword();
    void refuse(const QString& message, std::function<void()> after);
    void beginEditing(FilteredField* field);
    FilteredField* m_oldPassField = nullptr;
    FilteredField* m_newPassField = nullptr;
    FilteredField* m_newPassAgainField = nullptr;
    QPushButton* m_nextButton = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_mobileLabel = nullptr;
    QPointer<ServeForVCOfTextfield> m_serve;
    bool m_checking = false;
};
