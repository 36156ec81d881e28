#pragma once
// The back end's parameter lists as the wizard's record keeps them: one map per
// row under the reply's own keys, turned into the pickers' rows and back.
#include "PickerModels.h"

#include <QJsonArray>
#include <QList>
#include <QVariantList>

namespace onboarding {

QList<Provincial> provincialsFrom(const QVariantList& rows);
QList<City> citiesFrom(const QVariantList& rows);
QList<Bank> banksFrom(const QVariantList& rows);
QVariantList rowsOf(const QList<Provincial>& rows);
QVariantList rowsOf(const QList<City>& rows);
QVariantList rowsOf(const QList<Bank>& rows);

// The reply's "ProvincialList", "cityList" and "bankList" (absent: empty).
QList<Provincial> provincialsOf(const QJsonArray& rows);
QList<City> citiesOf(const QJsonArray& rows);
QList<Bank> banksOf(const QJsonArray& rows);

} // namespace onboarding
