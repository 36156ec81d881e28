#pragma once
// The checks of the amount before a withdrawal is sent, as the withdrawal
// screens show them.
#include <QString>

class AmountTextField;
class ViewController;

// Checks the field's amount against the withdrawable `balance`; a refusal is
// shown in a box over `host` (a badly written amount gives the field the focus
// again once acknowledged). true: the amount may be sent.
bool withdrawAmountAccepted(ViewController* host, AmountTextField* field, const QString& balance);
