/*
 * The opener supplies the bank, the province and city lists, the screen to return to and a
 * callback, and the screen reports its result as a BankChoice through that callback.
 */
#pragma once
// "对应支行": the branch of the chosen bank, found by province, city and
// keywords among the back end's branch names, or typed in.
#include "DropdownListView.h"
#include "PickerModels.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class DropdownListView;
class QLabel;
class QLineEdit;
class QPushButton;
class ServeForVCOfTextfield;

class SubbranchViewController : public ViewController {
    Q_OBJECT
public:
    using BackValue = std::function<void(const BankChoice&)>;
    explicit SubbranchViewController(QObject* parent = nullptr);

    // Read when the view loads, so it has to be set before then.
    void setBank(const Bank& bank) { m_bank = bank; }
    // The province list opens only when this list and the city list are both non-empty.
    void setProvinceListArray(const QList<Provincial>& rows) { m_provinceListArray = rows; }
    // Filtered by provincialname when a province is chosen.
    void setCityListArray(const QList<City>& rows) { m_cityListArray = rows; }
    // Held as a QPointer: if that screen is gone by delivery, no pop happens.
    void setPopVC(ViewController* vc) { m_popVC = vc; }
    void backValue(BackValue back) { m_backValue = std::move(back); }

    QLabel* bankNameLabel() const { return m_bankNameLabel; }
    QLineEdit* provinceTextfield() const { return m_provinceTextfield; }
    QLineEdit* cityTextfield() const { return m_cityTextfield; }
    QLineEdit* subbranchKeywordsTextfield() const { return m_subbranchKeywordsTextfield; }
    QLineEdit* subbranchNameTextfield() const { return m_subbranchNameTextfield; }
    QPushButton* nextButton() const { return m_nextButton; }
    DropdownListView* dropdownView() const { return m_dropdownView; }
    const QStringList& subbranchArray() const { return m_subbranchArray; }
    const QStringList& searchArray() const { return m_searchArray; }
    const QList<City>& detailCityListArray() const { return m_detailCityListArray; }

    // The province and city fields take no keyboard: a touch opens their lists.
    void provinceFieldTouched();
    void cityFieldTouched();
    QList<City> getDetailCityArray(const Provincial& province);
    void networking();
    void parseData(const QByteArray& body);
    void textfieldChangeValue();
    void nextButtonAction();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropdownListWithArray(const QStringList& rows, QLineEdit* field, const QString& tag);
    void removeDropdown();
    void deliver(const QString& subranch);
    void liftFor(QLineEdit* field);

    Bank m_bank;
    QList<Provincial> m_provinceListArray;
    QList<City> m_cityListArray;
    QPointer<ViewController> m_popVC;
    BackValue m_backValue;
    // Null until the first viewWillAppear.
    ServeForVCOfTextfield* m_serve = nullptr;
    Provincial m_province;
    City m_city;
    // Set by a city choice and cleared by a province choice; replies to the branch query are
    // dropped while it is false.
    bool m_hasCity = false;
    QList<City> m_detailCityListArray;
    // Branch names from the last good query; m_searchArray is the subset matching the keywords.
    QStringList m_subbranchArray;
    QStringList m_searchArray;
    // A QPointer, so it reads null once the list is deleted.
    QPointer<DropdownListView> m_dropdownView;

    QWidget* m_content = nullptr;
    QLabel* m_bankNameLabel = nullptr;
    QLineEdit* m_provinceTextfield = nullptr;
    QLineEdit* m_cityTextfield = nullptr;
    QLineEdit* m_subbranchKeywordsTextfield = nullptr;
    QLineEdit* m_subbranchNameTextfield = nullptr;
    QPushButton* m_nextButton = nullptr;
};
