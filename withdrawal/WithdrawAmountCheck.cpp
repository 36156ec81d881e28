/*
 * Turns the verdict of WithdrawalRequests::checkAmount on the balance and the typed amount into a
 * message box over the host, returning true only for an Ok verdict.
 */
#include "WithdrawAmountCheck.h"
#include "AmountTextField.h"
#include "WithdrawalLook.h"
#include "WithdrawalRequests.h"

#include <QPointer>

bool withdrawAmountAccepted(ViewController* host, AmountTextField* field, const QString& balance)
{
    using withdrawal_look::showBox;
    switch (WithdrawalRequests::checkAmount(balance, field->text())) {
    case WithdrawalRequests::AmountCheck::NothingAvailable:
        showBox(host, WithdrawalRequests::kWarmTitle, WithdrawalRequests::kNothingAvailable);
        return false;
    case WithdrawalRequests::AmountCheck::BadAmount: {
        // The field may be gone before the box is acknowledged, so the guard keeps the focus call
        // off a deleted widget.
        QPointer<AmountTextField> guard(field);
        showBox(host, WithdrawalRequests::kWarmTitle, WithdrawalRequests::kBadAmount, [guard] {
            if (guard)
                guard->setFocus();
        });
        return false;
    }
    case WithdrawalRequests::AmountCheck::OverLimit:
        showBox(host, WithdrawalRequests::kWarmTitle, WithdrawalRequests::kOverLimit);
        return false;
    case WithdrawalRequests::AmountCheck::Ok:
        break;
    }
    return true;
}
