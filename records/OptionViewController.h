/*
 * Declares the settings screen: portrait only, its tiles and their container readable from
 * outside, the tile and grid builders and the four tile actions that viewDidLoad binds.
 */
#pragma once
// "设置": four tiles: password change, contact, about and logout.
#include "ViewController.h"

#include <QList>

class QPushButton;

class OptionViewController : public ViewController {
    Q_OBJECT
public:
    explicit OptionViewController(QObject* parent = nullptr);

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    QList<QPushButton*> tiles() const { return m_tiles; }
    QWidget* container() const { return m_container; }

    QPushButton* setBtnImage(const QString& imageName, const QString& title, double x, double y, QWidget* backView);
    void drawBoxInView(QWidget* backView);
    void changePassword();
    void contactBtnAction();
    void aboutOurBtnAction();
    void outLogin();
    void resetValueOfDefaultMessage();

protected:
    void viewDidLoad() override;

private:
    void push(ViewController* vc);
    QList<QPushButton*> m_tiles;
    QWidget* m_container = nullptr;
    // The tile side. It is 0 until viewDidLoad sets it, so the builders give empty tiles and lines
    // if called earlier.
    double m_tile = 0;
};
