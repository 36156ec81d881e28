#pragma once
// Rows of the bank, province and city pickers. A city belongs to a province
// when their province names are equal; the codes are not compared.
#include <QString>

struct Bank {
    QString dict;      // the name shown, also sent in the branch request
    QString dictcls;
    QString dictclsid;
    QString dictid;
    QString b2cDictId; // the bank's code, kept in the record
    QString gbid;      // the logo's name
};

struct Provincial {
    QString provincial;     // code
    QString provincialname; // name
    QString description() const { return QStringLiteral("id = %1, name = %2").arg(provincial, provincialname); }
};

struct City {
    QString areaid;
    QString city; // code
    QString cityname;
    QString provincial;
    QString provincialname;
    QString description() const { return QStringLiteral("city = %1").arg(cityname); }
};

// The picker's answer: the bank tapped, the branch name, the province and city chosen.
struct BankChoice {
    Bank bank;
    QString subranch;
    Provincial province;
    City city;
};
