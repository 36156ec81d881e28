#include "EditFilterField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

EditFilterField::EditFilterField(QWidget* parent)
    : QLineEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

TextRange EditFilterField::currentRange() const
{
    if (hasSelectedText())
        return {selectionStart(), int(selectedText().size())};
    return {cursorPosition(), 0};
}

bool EditFilterField::offerInsert(const QString& text)
{
    if (!editAllowed(currentRange(), text))
        return false;
    insert(text);
    return true;
}

void EditFilterField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        returnKey();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        offerInsert(QGuiApplication::clipboard()->text());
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
                r = {r.location, 1};
            }
        }
        if (!editAllowed(r, QString()))
            return;
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        offerInsert(typed);
        return;
    }
    QLineEdit::keyPressEvent(event);
}
