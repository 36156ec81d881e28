#pragma once
// A text field that asks before every edit, as the phone's field delegate
// does: a typed key, a paste (keys or the middle button), text an input
// method commits, a drop and a deletion are each offered to editAllowed
// first, which may refuse the whole edit; the return key runs returnKey.
#include "ServeForVCOfTextfield.h"

#include <QLineEdit>

class EditFilterField : public QLineEdit {
    Q_OBJECT
public:
    explicit EditFilterField(QWidget* parent = nullptr);

protected:
    // true: the edit of `range` into `replacement` may go ahead.
    virtual bool editAllowed(TextRange range, const QString& replacement) = 0;
    virtual void returnKey() = 0;
    // Offers replacing the selection (or inserting at the cursor) with text,
    // as a paste does; false when it was refused.
    bool offerInsert(const QString& text);
    TextRange currentRange() const;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
