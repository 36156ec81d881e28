/*
 * Forwards the field's edit, return and focus events to optional callbacks, and holds the static
 * amount rules that the owning screen applies in its shouldChange callback.
 */
#include "AmountTextField.h"

AmountTextField::AmountTextField(QWidget* parent)
    : EditFilterField(parent)
{
}

bool AmountTextField::amountEditRefused(const QString& current, TextRange range, const QString& replacement)
{
    // A deletion (an empty replacement) skips this first check.
    if (current.contains(QLatin1Char('.')) && !replacement.isEmpty()
        && !ServeForVCOfTextfield::isUnicharFrom(u'.', u'.', replacement))
        return true;
    if (ServeForVCOfTextfield::forbidInputBlankOf(range, replacement, QVariant()))
        return true;
    if (ServeForVCOfTextfield::isUnicharFrom(u'0', u'9', replacement)
        && ServeForVCOfTextfield::isUnicharFrom(u'.', u'.', replacement))
        return true;
    if (ServeForVCOfTextfield::isLengthOf(current, range, replacement, 8))
        return true;
    return false;
}

bool AmountTextField::editAllowed(TextRange range, const QString& replacement)
{
    // With no shouldChange set, every edit is accepted.
    return !shouldChange || shouldChange(range, replacement);
}

void AmountTextField::returnKey()
{
    if (shouldReturn)
        shouldReturn();
}

void AmountTextField::focusInEvent(QFocusEvent* e)
{
    // The base handler runs first, so the field already has focus when didBeginEditing runs.
    QLineEdit::focusInEvent(e);
    if (didBeginEditing)
        didBeginEditing();
}

void AmountTextField::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (didEndEditing)
        didEndEditing();
}
