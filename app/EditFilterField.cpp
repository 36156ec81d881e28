#include "EditFilterField.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace {

// The keys QLineEdit would take as text to insert: anything printable (or a
// formatting character, a private-use one, a surrogate pair) unless Ctrl
// alone or Ctrl+Shift is held. Alt, Ctrl+Alt and AltGr keys type text too.
bool typesText(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format)
        return true;
    if (event->modifiers() == Qt::ControlModifier || event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse
        || (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

} // namespace

EditFilterField::EditFilterField(QWidget* parent)
    : QLineEdit(parent)
{
    // The standard menu's cut, paste, delete, undo and redo would edit past the filter.
    setContextMenuPolicy(Qt::NoContextMenu);
}

TextRange EditFilterField::landing(TextRange offered, int lengthBefore, int lengthNow)
{
    if (offered.length == 0 && offered.location >= lengthBefore)
        return {lengthNow, 0};
    const int location = qBound(0, offered.location, lengthNow);
    return {location, qBound(0, offered.length, lengthNow - location)};
}

TextRange EditFilterField::currentRange() const
{
    if (hasSelectedText())
        return {selectionStart(), int(selectedText().size())};
    return {cursorPosition(), 0};
}

bool EditFilterField::judged(TextRange range, const QString& replacement)
{
    // A read-only field takes no edit, however it comes.
    if (isReadOnly() || (range.length == 0 && replacement.isEmpty()))
        return false;
    return editAllowed(range, replacement);
}

void EditFilterField::selectLanding(TextRange range, int lengthBefore)
{
    const TextRange at = landing(range, lengthBefore, int(text().size()));
    if (at.length > 0) {
        setSelection(at.location, at.length);
    } else {
        deselect();
        setCursorPosition(at.location);
    }
}

bool EditFilterField::offerEdit(TextRange range, const QString& replacement)
{
    const int lengthBefore = int(text().size());
    if (!judged(range, replacement))
        return false;
    // The filter may have set the text as it judged, which drops the selection:
    // the edit goes where it was offered, not where the cursor now is.
    selectLanding(range, lengthBefore);
    if (replacement.isEmpty())
        del();
    else
        insert(replacement);
    return true;
}

bool EditFilterField::offerInsert(const QString& text)
{
    return offerEdit(currentRange(), text);
}

void EditFilterField::offerKill(TextRange range)
{
    const int lengthBefore = int(text().size());
    if (!judged(range, QString()))
        return;
    selectLanding(range, lengthBefore);
    copy();
    del();
}

TextRange EditFilterField::rangeMovedOver(const std::function<void()>& move)
{
    const int cursor = cursorPosition();
    const TextRange selected = currentRange();
    move();
    const TextRange moved = currentRange();
    if (selected.length > 0) {
        const int anchor = cursor == selected.location ? selected.location + selected.length : selected.location;
        setSelection(anchor, cursor - anchor);
    } else {
        deselect();
        setCursorPosition(cursor);
    }
    return moved;
}

void EditFilterField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        returnKey();
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        offerInsert(QGuiApplication::clipboard()->text());
        return;
    }
    // Every deletion is an edit of its range into nothing; the range is the
    // one QLineEdit itself would delete for that key.
    if (event->matches(QKeySequence::Cut)) {
        offerKill(hasSelectedText() ? currentRange() : TextRange{});
        return;
    }
    if (event->matches(QKeySequence::DeleteEndOfLine)) {
        offerKill({cursorPosition(), int(text().size()) - cursorPosition()});
        return;
    }
    if (event->matches(QKeySequence::DeleteCompleteLine)) {
        offerKill({0, int(text().size())});
        return;
    }
    if (event->matches(QKeySequence::DeleteStartOfWord)
        || (event->key() == Qt::Key_Backspace && (event->modifiers() & Qt::ControlModifier))) {
        offerEdit(rangeMovedOver([this] { cursorWordBackward(true); }), QString());
        return;
    }
    if (event->matches(QKeySequence::DeleteEndOfWord)) {
        offerEdit(rangeMovedOver([this] { cursorWordForward(true); }), QString());
        return;
    }
    if (event->matches(QKeySequence::Delete)) {
        offerEdit(hasSelectedText() ? currentRange() : rangeMovedOver([this] { cursorForward(true, 1); }), QString());
        return;
    }
    if (event->matches(QKeySequence::Backspace) || event->key() == Qt::Key_Backspace) {
        TextRange r = currentRange();
        if (r.length == 0 && r.location > 0) {
            // A surrogate pair goes at once.
            const QString t = text();
            const bool pair = r.location > 1 && t.at(r.location - 1).isLowSurrogate()
                && t.at(r.location - 2).isHighSurrogate();
            const int n = pair ? 2 : 1;
            r = {r.location - n, n};
        }
        offerEdit(r, QString());
        return;
    }
    if (typesText(event)) {
        offerInsert(event->text());
        return;
    }
    // What is left moves the cursor, selects or copies.
    QLineEdit::keyPressEvent(event);
}

void EditFilterField::inputMethodEvent(QInputMethodEvent* event)
{
    // What the input method commits, and the text it replaces around the
    // cursor, is an edit like a typed key: committed over a selection, it
    // replaces the selection. A composition that starts over a selection
    // deletes it first, as an edit of its own. The text still being composed
    // only shows until it is committed.
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    const QString preedit = event->preeditString();
    const bool replaces = event->replacementLength() > 0 || event->replacementStart() != 0;
    TextRange range = currentRange();
    if (!commit.isEmpty() || replaces) {
        if (replaces) {
            // Around the cursor, once the selection has gone.
            if (range.length > 0 && !offerEdit(range, QString()))
                deselect();
            const int size = int(text().size());
            const int from = qBound(0, cursorPosition() + event->replacementStart(), size);
            range = {from, qBound(0, event->replacementLength(), size - from)};
        }
        offerEdit(range, commit);
    } else if (range.length > 0 && !preedit.isEmpty() && m_preedit.isEmpty()) {
        offerEdit(range, QString());
    }
    // QLineEdit would delete a selection it finds when the composed text
    // changes, unasked; one still here was refused, so the field lets go of
    // it instead.
    if (hasSelectedText() && (!preedit.isEmpty() || !m_preedit.isEmpty()))
        deselect();
    m_preedit = preedit;
    QInputMethodEvent composing(preedit, event->attributes());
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
