#pragma once
// The amount field of the withdrawal screens: every proposed change (a typed
// key, a paste, a deletion) is offered to the filter first, as a text field
// delegate would be asked; the return key asks shouldReturn.
#include "EditFilterField.h"

#include <functional>

class AmountTextField : public EditFilterField {
    Q_OBJECT
public:
    explicit AmountTextField(QWidget* parent = nullptr);

    // true: the change is accepted.
    std::function<bool(TextRange range, const QString& replacement)> shouldChange;
    std::function<bool()> shouldReturn;
    std::function<void()> didBeginEditing;
    std::function<void()> didEndEditing;

    // Offers replacing the selection (or inserting at the cursor) with text,
    // as a paste does; false when the filter refused it.
    bool replaceSelection(const QString& text) { return offerInsert(text); }

    // The rules of the withdrawal amount: true refuses the change. No second
    // ".", no space, digits only or "." only, at most 8 characters.
    static bool amountEditRefused(const QString& current, TextRange range, const QString& replacement);

protected:
    bool editAllowed(TextRange range, const QString& replacement) override;
    void returnKey() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};
