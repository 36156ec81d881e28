#pragma once
// The summary block of the application and submitted screens: a white band
// with the account holder's name and the login mobile number, then the
// withdrawable amount and a grid of the day balance, credit line and pending
// amount, each "¥%@" as the back end wrote it.
#include <QString>

class AcountModel;
class QLabel;
class QWidget;

struct ApplySummaryBlock {
    QLabel* nameLabel = nullptr;
    QLabel* userTelephone = nullptr;
    QLabel* valueLabel = nullptr;
    QLabel* todayValue = nullptr;
    QLabel* overdrawn = nullptr;
    QLabel* correspondence = nullptr;

    // Builds the band at y 16 and the amount box under it (to y 229) in parent.
    void build(QWidget* parent, int width, const QString& name, const QString& mobile);
    void show(const AcountModel& model);
};
