#pragma once
// A screen that keeps the system navigation bar (black, white buttons and
// title) and builds itself in createUI once and loads in loadData on every
// appearance.
#include "ViewController.h"

class ZBaseViewController : public ViewController {
    Q_OBJECT
public:
    explicit ZBaseViewController(QObject* parent = nullptr);

    virtual void createUI() {}
    virtual void loadData() {}

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
