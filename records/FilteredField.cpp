/*
 * A line edit whose edits pass an optional filter callback, and which reports the return key and
 * gaining focus to optional callbacks.
 */
#include "FilteredField.h"

#include <QInputMethodEvent>

FilteredField::FilteredField(QWidget* parent)
    : EditFilterField(parent)
{
}

bool FilteredField::editAllowed(TextRange range, const QString& replacement)
{
    // With no filter set, every edit is allowed; otherwise the filter decides from the current
    // text, the range replaced and the replacement text.
    return !m_shouldChange || m_shouldChange(text(), range, replacement);
}

void FilteredField::returnKey()
{
    if (m_onReturn)
        m_onReturn();
}

void FilteredField::inputMethodEvent(QInputMethodEvent* event)
{
    // Only a finished commit with no pending composition is inserted directly through insertText;
    // input still being composed goes to the base handler.
    if (!event->commitString().isEmpty() && event->preeditString().isEmpty()) {
        insertText(event->commitString());
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void FilteredField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The begin callback runs after the base focus handling.
    if (m_onBegin)
        m_onBegin();
}
