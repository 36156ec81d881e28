#pragma once
// A text field that asks before every edit, as the phone's field delegate does:
// typed (with any modifier), pasted, dropped and input-method text and every
// deletion (cut included) each go through the filter, which may refuse the
// whole edit; undo and redo are off. Return runs the return callback. The
// forms of the record and registration screens use it.
#include "EditFilterField.h"

#include <functional>

class FilteredField : public EditFilterField {
    Q_OBJECT
public:
    // true: the edit may go ahead.
    using ShouldChange = std::function<bool(const QString& current, TextRange range, const QString& replacement)>;
    explicit FilteredField(QWidget* parent = nullptr);

    void setShouldChange(ShouldChange f) { m_shouldChange = std::move(f); }
    void setOnReturn(std::function<void()> f) { m_onReturn = std::move(f); }
    void setOnBeginEditing(std::function<void()> f) { m_onBegin = std::move(f); }
    // Inserts text at the cursor (over the selection) as one edit, as a paste does.
    // Returns whether the edit was taken.
    bool insertText(const QString& text) { return offerInsert(text); }

protected:
    bool editAllowed(TextRange range, const QString& replacement) override;
    void returnKey() override;
    // Tells of editing begun; a field taking focus does it each time.
    void beganEditing();
    void focusInEvent(QFocusEvent* event) override;

private:
    ShouldChange m_shouldChange;
    std::function<void()> m_onReturn;
    std::function<void()> m_onBegin;
};
