#pragma once
// What the login and the home call on screens of later subsystems, which they
// make by class name through ScreenRegistry. A screen that offers one of these
// operations derives from the matching class as well as from its screen base.
#include <QString>
#include <functional>

// The merchant agreement ("InterviewTwoViewController"): keeps the callback and
// calls it when the merchant has agreed and continues.
class AgreementScreen {
public:
    virtual ~AgreementScreen() = default;
    virtual void back(std::function<void()> agreed) = 0;
};

// The review-result screens ("PassCheckController", "NotPassCheckingViewController",
// "NowCheckingController"): 1 makes the back button return to the stack's root.
class ReviewResultScreen {
public:
    virtual ~ReviewResultScreen() = default;
    virtual void setLayer_back(int layer) = 0;
};

// The record query ("InquiryViewController"): 1 trades, 2 withdrawals, 3 settlements.
class InquiryScreen {
public:
    virtual ~InquiryScreen() = default;
    virtual void setDependency(int dependency) = 0;
};

// A screen made with a title ("ZCalculatorController" with "我要收款").
class TitledScreen {
public:
    virtual ~TitledScreen() = default;
    virtual void initWithTitle(const QString& title) = 0;
};

// The reader selection screen ("TerminalManageViewController"): calls the
// handler on the main thread after a reader chosen on it has been connected
// and set up; it does not remove itself.
class ReaderConnectScreen {
public:
    virtual ~ReaderConnectScreen() = default;
    virtual void setDidFinishConnectHandler(std::function<void()> handler) = 0;
};

// The face-sign registration wizard ("InterviewViewController"): starts a new
// registration record for the mobile number.
class RegistrationWizardScreen {
public:
    virtual ~RegistrationWizardScreen() = default;
    virtual void setRegisterTel(const QString& tel) = 0;
};

// The collections query ("CollectionQueryViewController"): "collectionQuery"
// for the history of collections, "immediatelyQuery" for same-day credits.
class CollectionQueryScreen {
public:
    virtual ~CollectionQueryScreen() = default;
    virtual void setFromDirection(const QString& direction) = 0;
};
