#pragma once
// "选择行业": the wizard's industry step, one of the 17 fixed industries. A tap
// on a row chooses it and goes on at once; "下一步" goes on with the one chosen.
#include "ViewController.h"
#include "WizardFlow.h"

#include <QList>
#include <QString>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class RegisterModel;

struct Industry {
    QString valueString;
    bool isSelect = false;
};

class IndustryViewController : public ViewController, public WizardStep {
    Q_OBJECT
public:
    explicit IndustryViewController(QObject* parent = nullptr);
    void setRegisterModel(std::shared_ptr<RegisterModel> model) override { m_registerModel = std::move(model); }
    std::shared_ptr<RegisterModel> registerModel() const override { return m_registerModel; }

    const QList<Industry>& listArray() const { return m_listArray; }
    void didSelectRow(int row);
    void settingButtonAction();
    QScrollArea* tableView() const { return m_tableView; }
    QPushButton* settingButton() const { return m_settingButton; }
    // The check mark of a row, for tests.
    bool rowShowsCheckMark(int row) const;

protected:
    void viewDidLoad() override;

private:
    void createUI();
    void reloadData();
    void pushNext();

    std::shared_ptr<RegisterModel> m_registerModel;
    QList<Industry> m_listArray;
    QScrollArea* m_tableView = nullptr;
    QList<QLabel*> m_checks;
    QPushButton* m_settingButton = nullptr;
};
