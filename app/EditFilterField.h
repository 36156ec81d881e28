#pragma once
// A text field that asks before every edit, as the phone's field delegate
// does: a typed key (whatever modifiers it carries), a paste (keys or the
// middle button), text an input method commits or types over a selection, a
// drop, and every deletion (keys, cut, the line and word deletions) is offered
// to editAllowed first as the range it replaces and its replacement; the
// filter may refuse the whole edit. Undo and redo are off: they would bring
// back text the filter never saw. The return key runs returnKey.
#include "ServeForVCOfTextfield.h"

#include <QLineEdit>

#include <functional>

class EditFilterField : public QLineEdit {
    Q_OBJECT
public:
    explicit EditFilterField(QWidget* parent = nullptr);

    // Where an edit offered as `offered` lands once the filter has let it go
    // ahead: the filter may have appended to the text (a grouping space) as
    // it judged, from lengthBefore to lengthNow characters. The edit still
    // replaces the characters it was offered over; an insertion at the end
    // goes after what was appended.
    static TextRange landing(TextRange offered, int lengthBefore, int lengthNow);

protected:
    // true: the edit of `range` into `replacement` may go ahead.
    virtual bool editAllowed(TextRange range, const QString& replacement) = 0;
    virtual void returnKey() = 0;
    // Offers replacing the selection (or inserting at the cursor) with text,
    // as a paste does; false when it was refused.
    bool offerInsert(const QString& text);
    // Offers replacing `range` with `replacement` (empty: a deletion) and
    // makes exactly that edit when it is allowed; false when it was refused.
    bool offerEdit(TextRange range, const QString& replacement);
    TextRange currentRange() const;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool judged(TextRange range, const QString& replacement);
    void selectLanding(TextRange range, int lengthBefore);
    // A deletion that also copies what it takes, as cut and the line
    // deletions do.
    void offerKill(TextRange range);
    // The range a cursor movement of the field's own selects from the
    // cursor; the cursor and the selection are put back.
    TextRange rangeMovedOver(const std::function<void()>& move);
    // Text the input method is composing, shown but not yet part of the text.
    QString m_preedit;
};
