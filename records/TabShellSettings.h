#pragma once
// The settings of the four-tab shell: a table with the merchant, the version
// and the service hotline, and a logout under it; the one-tile about grid and
// a plain button class. No screen of the running app opens them.
#include "TableView.h"
#include "ViewController.h"

#include <QPushButton>

class QLabel;

class SettingsS0R0TableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit SettingsS0R0TableViewCell(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* contactLabel() const { return m_contactLabel; }

private:
    QLabel* m_titleLabel;
    QLabel* m_nameLabel;
    QLabel* m_contactLabel;
};

class SettingsS0R1TableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit SettingsS0R1TableViewCell(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* nameLabel() const { return m_nameLabel; }

private:
    QLabel* m_titleLabel;
    QLabel* m_nameLabel;
};

class SettingsS0R2TableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit SettingsS0R2TableViewCell(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* rightImageView() const { return m_rightImageView; }

private:
    QLabel* m_titleLabel;
    QLabel* m_rightImageView;
};

class SettingsViewController : public ViewController {
    Q_OBJECT
public:
    explicit SettingsViewController(QObject* parent = nullptr);
    bool shouldAutorotate() const override { return false; }

    // Logout of the tab shell: the shell goes; then the reader is disconnected
    // (with the mark "关闭成功" when one was available) and the merchant's data cleared.
    void buttonAction();
    void didSelectRow(int row);

    TableView* settingsTableView() const { return m_settingsTableView; }
    QPushButton* logoutButton() const { return m_logoutButton; }

protected:
    void viewDidLoad() override;

private:
    void setUI();
    TableView* m_settingsTableView = nullptr;
    QPushButton* m_logoutButton = nullptr;
};

class AboutOurViewController : public ViewController {
    Q_OBJECT
public:
    explicit AboutOurViewController(QObject* parent = nullptr);
    void versionBtnAction();
    QPushButton* versionButton() const { return m_versionButton; }

protected:
    void viewDidLoad() override;

private:
    void creatUI();
    QPushButton* m_versionButton = nullptr;
};

// A plain button made with a frame.
class contactBtn : public QPushButton {
    Q_OBJECT
public:
    explicit contactBtn(const QRect& frame, QWidget* parent = nullptr)
        : QPushButton(parent)
    {
        setGeometry(frame);
    }
};
