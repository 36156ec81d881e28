#include "AmountTextField.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

AmountTextField::AmountTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool AmountTextField::amountEditRefused(const QString& current, TextRange range, const QString& replacement)
{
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

TextRange AmountTextField::currentRange() const
{
    if (hasSelectedText())
        return {selectionStart(), int(selectedText().size())};
    return {cursorPosition(), 0};
}

bool AmountTextField::replaceSelection(const QString& text)
{
    if (shouldChange && !shouldChange(currentRange(), text))
        return false;
    insert(text);
    return true;
}

void AmountTextField::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (shouldReturn)
            shouldReturn();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        replaceSelection(QApplication::clipboard()->text());
        return;
    }
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        TextRange r = currentRange();
        if (r.length == 0) {
            if (e->key() == Qt::Key_Backspace) {
                if (r.location == 0)
                    return;
                r = {r.location - 1, 1};
            } else {
                if (r.location >= text().size())
                    return;
                r = {r.location, 1};
            }
        }
        if (shouldChange && !shouldChange(r, QString()))
            return;
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString typed = e->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        replaceSelection(typed);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void AmountTextField::focusInEvent(QFocusEvent* e)
{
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
