/*
 * Passes EditFilterField's edit checks, the return key and focus-in to optional callbacks.
 */
#include "FilteredField.h"

FilteredField::FilteredField(QWidget* parent)
    : EditFilterField(parent)
{
}

bool FilteredField::editAllowed(TextRange range, const QString& replacement)
{
    // With no filter set, every edit is allowed.
    return !m_shouldChange || m_shouldChange(text(), range, replacement);
}

void FilteredField::returnKey()
{
    if (m_onReturn)
        m_onReturn();
}

void FilteredField::beganEditing()
{
    if (m_onBegin)
        m_onBegin();
}

void FilteredField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Called after the base handler, so the field already has focus when the callback runs.
    beganEditing();
}
