#pragma once
// One settlement account row of the application screen.
#include <QColor>
#include <QString>

struct ApplyFinancialModel {
    QString leftLabelText;
    QString rightLabelText;
    QColor textColor; // invalid: the label's default colour
};
