#pragma once
// The amount keypad: the merchant keys in the amount in cents, sees whether a
// reader is connected and the tariff set for it, and starts the sale after the
// checks (photo access, amount, reader, terminal parameters and configuration,
// network). Money stays in integer cents throughout.
#include "BaseViewController.h"
#include "SaleHooks.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"

#include <QList>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class XiajiProcess;

class ZCalculatorController : public BaseViewController, public TitledScreen {
    Q_OBJECT
public:
    // Key tags.
    static constexpr int kDigitTag = 1000; // 1000-1009: digits 0-9
    static constexpr int kDoubleZeroTag = 1010;
    static constexpr int kDeleteTag = 1011;
    static constexpr int kConfirmTag = 1012;
    static constexpr int kClearTag = 1013;
    static constexpr int kDisplayLimit = 12;

    // Without a title the screen has no bar until initWithTitle.
    explicit ZCalculatorController(const QString& title = QString(), QObject* parent = nullptr);
    ~ZCalculatorController() override;
    void initWithTitle(const QString& title) override;

    // How a sale driver is made (the engine's, joined at start-up; tests give a double).
    static void setSaleDriverFactory(SaleDriverFactory factory);

    void buttonAction(int tag);
    void sendAmount(const QString& cents, const QString& displayText);
    void loadData();
    // Back to no amount: the keyed digits and the display ("￥0.00").
    void clearAmount();
    void rightButtonTouchEvent() override;
    void connectBluetooth();
    // The reader selection, opened by class name.
    static constexpr ScreenOpening kReaderSelection =
        ScreenOpening::of<TitledScreen, ReaderConnectScreen>("TerminalManageViewController");
    static constexpr ScreenOpening kOpenings[] = {kReaderSelection};
    // The reader went away: the title-bar button reads `title` in white.
    void setReaderButtonTitle(const QString& title);
    bool textFieldShouldBeginEditing() const { return false; }

    // The amount in cents, read from the keyed digits (leading zeros included).
    qint64 amountValue() const;
    const QString& amountBuilder() const { return m_amountBuilder; }
    // "000000002058" for 2058 cents.
    static QString centsText(qint64 cents);
    // "￥20.58" for 2058 cents.
    static QString displayText(qint64 cents);
    // The tariff line for a stored fee text ("0.0038_20" -> "费率: 0.38% - 封顶: 20元");
    // null when the text is not two parts.
    static QString tariffLine(const QString& fee);

    QLineEdit* amountTextField() const { return m_amountTextField; }
    QLabel* feeLabel() const { return m_feeLabel; }
    QPushButton* key(int tag) const;
    std::shared_ptr<SaleDriver> purcaseProcess() const { return m_purcaseProcess; }

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }
    Orientation preferredInterfaceOrientationForPresentation() const override { return Orientation::Portrait; }

    // Texts of the refusals.
    static inline const QString kNoNetworkText = QStringLiteral("网络异常, 请稍后重试");

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void buildKeypad();
    // Places the amount panel and the keys for a screen of that height.
    void layoutKeypad(double height);
    void confirm();
    void refreshDisplay();
    void pushReaderSelection(std::function<void()> onConnected);
    // The screen a refusal is shown on: the top screen of this screen's stack.
    ViewController* topScreen();

    QString m_amountBuilder;
    QWidget* m_amountPanel = nullptr;
    QLineEdit* m_amountTextField = nullptr;
    QLabel* m_feeLabel = nullptr;
    QList<QPushButton*> m_keys;
    std::shared_ptr<SaleDriver> m_purcaseProcess;
    XiajiProcess* m_xiajiProcess = nullptr;
};
