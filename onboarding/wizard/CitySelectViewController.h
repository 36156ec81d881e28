#pragma once
// "城市选择": the cities of the back end's list, one section per province with
// an index of the provinces on the right; a tap hands the city and its province
// back and closes the picker.
#include "PickerModels.h"
#include "ViewController.h"

#include <QList>
#include <QVariantMap>
#include <functional>

class QLabel;
class QScrollArea;

struct CityChoice {
    City city;
    Provincial province;
};

class CitySelectViewController : public ViewController {
    Q_OBJECT
public:
    using BackValue = std::function<void(const CityChoice&)>;
    explicit CitySelectViewController(QObject* parent = nullptr);

    void setProvinceListArray(const QList<Provincial>& rows) { m_provinceListArray = rows; }
    void setCityListArray(const QList<City>& rows) { m_cityListArray = rows; }
    void sendValue(BackValue back) { m_backValue = std::move(back); }

    const QList<QList<City>>& detailCityListArray() const { return m_detailCityListArray; }
    int numberOfSections() const { return int(m_provinceListArray.size()); }
    int numberOfRowsInSection(int section) const;
    QString titleForHeaderInSection(int section) const;
    // The section index: the first two characters of each province's name.
    QStringList sectionIndexTitles() const;
    static QString indexTitle(const QString& provinceName);
    void sectionForSectionIndexTitle(int index);
    void didSelectRow(int section, int row);
    QScrollArea* tableView() const { return m_tableView; }

protected:
    void viewDidLoad() override;

private:
    void createUI();
    QList<Provincial> m_provinceListArray;
    QList<City> m_cityListArray;
    QList<QList<City>> m_detailCityListArray;
    BackValue m_backValue;
    QScrollArea* m_tableView = nullptr;
    QList<QWidget*> m_sectionHeaders;
};
