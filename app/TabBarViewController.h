#pragma once
// The four-tab shell that the second login presents: collect a payment,
// withdraw, my account, more. Tabs whose screens other libraries build are
// made by class name; a class nobody registered shows a stand-in.
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"

class TabBarViewController : public TabBarController {
    Q_OBJECT
public:
    explicit TabBarViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return false; }
    Orientation supportedInterfaceOrientations() const override;
    Orientation preferredInterfaceOrientationForPresentation() const override;

    void setUI();
    // An opaque image of that size in the light blue of the selected tab.
    static QPixmap darwTabBarItemBackGroundImageWithSize(const QSize& size);
    // The tab images "01" ... "04" and "01Select" ... "04Select".
    static QPixmap tabImage(const QString& name);

    static inline const QStringList kTitles = {QStringLiteral("收款"), QStringLiteral("提现"), QStringLiteral("我"),
                                               QStringLiteral("更多")};

    // The tabs' screens made by class name.
    static constexpr ScreenOpening kCollect = ScreenOpening::of<TitledScreen>("ZCalculatorController");
    static constexpr ScreenOpening kWithdraw = ScreenOpening::of<>("WithDrawViewController");
    static constexpr ScreenOpening kMore = ScreenOpening::of<>("SettingsViewController");
    static constexpr ScreenOpening kOpenings[] = {kCollect, kWithdraw, kMore};

protected:
    void viewDidLoad() override;
};
