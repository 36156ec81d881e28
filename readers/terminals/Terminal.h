#pragma once
// A small terminal record (merchant number, row number, terminal number).
#include <QString>

class Terminal {
public:
    QString merchant_on;
    QString rownum_;
    QString num;
    QString description() const { return num; }
};
