#pragma once
// "开户银行": the banks of the back end; tapping one opens its branch picker.
#include "PickerModels.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>
#include <functional>

class QListWidget;

class BankListViewController : public ViewController {
    Q_OBJECT
public:
    using BackValue = std::function<void(const BankChoice&)>;
    explicit BankListViewController(QObject* parent = nullptr);

    void setProvinceListArray(const QList<Provincial>& rows) { m_provinceListArray = rows; }
    void setCityListArray(const QList<City>& rows) { m_cityListArray = rows; }
    void setPopVC(ViewController* vc) { m_popVC = vc; }
    void backValue(BackValue back) { m_backValue = std::move(back); }

    static constexpr int kHeaderHeight = 20;
    static constexpr int kFooterHeight = 30;

    const QList<Bank>& bankArray() const { return m_bankArray; }
    QListWidget* tableView() const { return m_tableView; }
    void networking();
    void parseData(const QByteArray& body);
    // The banks a reply lists; none for one that is not JSON or has no list.
    static QList<Bank> readBanks(const QByteArray& body);
    // A row tapped: its branch picker is pushed.
    void didSelectRow(int row);

protected:
    void viewDidLoad() override;

private:
    void reloadData();
    QList<Provincial> m_provinceListArray;
    QList<City> m_cityListArray;
    QPointer<ViewController> m_popVC;
    BackValue m_backValue;
    QList<Bank> m_bankArray;
    QListWidget* m_tableView = nullptr;
};
