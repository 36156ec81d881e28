#pragma once
// The home dashboard: the merchant's name and number, nine tiles that open the
// sale, withdrawal, review, account, queries, help and settings, the contact
// item and the message bell, and once per login the box the review state asks for.
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "ViewController.h"

#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

class FirstSheetViewController : public ViewController {
    Q_OBJECT
public:
    explicit FirstSheetViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

    QLabel* userName() const { return m_userName; }
    QLabel* telephone() const { return m_telephone; }
    // The bell: the right button of the navigation bar while the home is on top.
    QPushButton* rightItemBtn() const;
    // The bell image now shown: "消息提示" or "消息提示_默认".
    QString bellImage() const { return m_bellImage; }
    // The tile buttons in grid order.
    QList<QPushButton*> tiles() const { return m_tiles; }
    QWidget* gridView() const { return m_gridView; }

    // Tile and bar operations.
    void collectMoney();
    void withdrawMoney();
    void userRegisterResult();
    void userMessage();
    void transactionQuery();
    void withdrawalsQuery();
    void settleQueryBtn();
    void helpBtnAction();
    void optionBtnAction();
    void leftBarItemAction();
    void rightItemAction();
    // Operations no control triggers.
    void changePassword();
    void editionMessage();
    void outLogin();
    void resetValueOfDefaultMessage();

    QPushButton* setBtnImage(const QString& imageName, const QString& title, double x, double y, QWidget* backView);
    void drawBoxInView(QWidget* backView);

    // How logout disconnects the reader (the reader library sets it when the app starts).
    static void setDisconnectSwiper(std::function<void()> disconnect);

    // The screens the home opens by class name.
    static constexpr ScreenOpening kCalculator = ScreenOpening::of<TitledScreen>("ZCalculatorController");
    static constexpr ScreenOpening kWithdrawal = ScreenOpening::of<>("Withdraw_ST_ViewController");
    static constexpr ScreenOpening kApprovedReview = ScreenOpening::of<ReviewResultScreen>("PassCheckController");
    static constexpr ScreenOpening kRejectedReview = ScreenOpening::of<ReviewResultScreen>("NotPassCheckingViewController");
    static constexpr ScreenOpening kReviewUnderWay = ScreenOpening::of<ReviewResultScreen>("NowCheckingController");
    static constexpr ScreenOpening kRegistration = ScreenOpening::of<>("RegisterPhaseTwoViewController");
    static constexpr ScreenOpening kAccountHub = ScreenOpening::of<>("MyAccountViewController");
    static constexpr ScreenOpening kRecordQueries = ScreenOpening::of<InquiryScreen>("InquiryViewController");
    static constexpr ScreenOpening kHelp = ScreenOpening::of<>("HelpViewController");
    static constexpr ScreenOpening kSettings = ScreenOpening::of<>("OptionViewController");
    static constexpr ScreenOpening kContact = ScreenOpening::of<>("ContactOurController");
    static constexpr ScreenOpening kMessages = ScreenOpening::of<>("NewsViewController");
    static constexpr ScreenOpening kPasswordChange = ScreenOpening::of<>("ModifyPasswordController");
    static constexpr ScreenOpening kAbout = ScreenOpening::of<>("VersionController");
    static constexpr ScreenOpening kOpenings[] = {kCalculator,    kWithdrawal, kApprovedReview, kRejectedReview, kReviewUnderWay,
                                                  kRegistration,  kAccountHub, kRecordQueries,  kHelp,           kSettings,
                                                  kContact,       kMessages,   kPasswordChange, kAbout};

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void setBell(const QString& image);
    void showStartUpBox();
    void push(ViewController* vc);
    void pushReviewResult(const ScreenOpening& opening);

    QLabel* m_userName = nullptr;
    QLabel* m_telephone = nullptr;
    QString m_bellImage;
    QWidget* m_gridView = nullptr;
    QList<QPushButton*> m_tiles;
    double m_tileHeight = 0;
    bool m_startUpBoxDue = false;
};
