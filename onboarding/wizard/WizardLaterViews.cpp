/*
 * Passes the message to ZUIAction's alert with a fixed title and a single button.
 */
#include "WizardLaterViews.h"
#include "ZUIAction.h"

namespace wizard {

void tip(const QString& message)
{
    ZUIAction::showAlertWithTitle(QStringLiteral("提示"), message, QStringLiteral("确定"), QString());
}

} // namespace wizard
