#include "FilteredField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

FilteredField::FilteredField(QWidget* parent)
    : QLineEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

TextRange FilteredField::currentRange() const
{
    if (hasSelectedText())
        return {selectionStart(), int(selectedText().size())};
    return {cursorPosition(), 0};
}

bool FilteredField::insertText(const QString& text)
{
    if (m_shouldChange && !m_shouldChange(this->text(), currentRange(), text))
        return false;
    insert(text);
    return true;
}

void FilteredField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_onReturn)
            m_onReturn();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        insertText(QGuiApplication::clipboard()->text());
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        TextRange r = currentRange();
        if (r.length == 0) {
            if (event->key() == Qt::Key_Backspace) {
                if (r.location == 0)
                    return;
                r = {r.location - 1, 1};
            } else {
                if (r.location >= text().size())
                    return;
                r.length = 1;
            }
        }
        if (m_shouldChange && !m_shouldChange(text(), r, QString()))
            return;
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString t = event->text();
    if (!t.isEmpty() && t.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        insertText(t);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FilteredField::inputMethodEvent(QInputMethodEvent* event)
{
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
    if (m_onBegin)
        m_onBegin();
}
