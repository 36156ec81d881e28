#include "EditFilterField.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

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
    // A read-only field takes no edit, however it comes.
    if (isReadOnly() || !editAllowed(currentRange(), text))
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

void EditFilterField::inputMethodEvent(QInputMethodEvent* event)
{
    // What the input method commits is an edit like a typed key; the text it
    // is still composing only shows until then.
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    offerInsert(event->commitString());
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composing);
    event->accept();
}

void EditFilterField::dropEvent(QDropEvent* event)
{
    // Dropped text is offered like a paste, at the drop point.
    if (isReadOnly() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    if (offerInsert(event->mimeData()->text()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void EditFilterField::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection where the system has one.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        if (!isReadOnly() && rect().contains(event->position().toPoint())) {
            deselect();
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            offerInsert(clipboard->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
