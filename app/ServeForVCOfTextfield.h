#pragma once
// One shared service for the forms: keeps the field being edited above the
// keyboard, and the validators and edit filters the forms call.
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>

class QLineEdit;
class QWidget;

// A replaced range of a text edit: where it starts and how many code units it replaces.
struct TextRange {
    int location = 0;
    int length = 0;
};

class ServeForVCOfTextfield : public QObject {
    Q_OBJECT
public:
    static ServeForVCOfTextfield* defaultServeForVCOfTextfield();

    // Keyboard avoidance. The served view moves up so that the edited field's
    // bottom edge lies on the keyboard's top edge, and back to originY.
    void startServeFor(QWidget* view);
    void changeViewFrame();
    void keyboardWillChange(const QRectF& endFrame);
    void keyboardWillHide(const QRectF& endFrame = QRectF());

    QWidget* view() const { return m_view; }
    void setView(QWidget* view) { m_view = view; }
    double height() const { return m_height; }
    void setHeight(double bottom) { m_height = bottom; }
    double keyboardOfHeight() const { return m_keyboardOfHeight; }
    void setKeyboardOfHeight(double h) { m_keyboardOfHeight = h; }
    double originY() const { return m_originY; }
    void setOriginY(double y) { m_originY = y; }

    // How far the view must move up for a view of height H, a keyboard of
    // height D and a field bottom B; 0 or less when the field is not covered.
    static double coveredBy(double viewHeight, double keyboardHeight, double fieldBottom)
    {
        return fieldBottom - (viewHeight - keyboardHeight);
    }
    static constexpr double kAnimationSeconds = 0.2;

    // Validators: the whole text must match the kind's pattern ("rate",
    // "amount", "mobile", "identity", "bankCard", "license"); a null text or
    // another kind gives false.
    static bool validateNumber(const QString& text, const QString& kind);

    // Edit filters: true means the edit is refused.
    // Some character of the text lies outside [lowest, highest].
    static bool isUnicharFrom(char16_t lowest, char16_t highest, const QString& text);
    // The field's text would grow longer than the maximum.
    static bool isLengthOf(const QLineEdit* field, TextRange range, const QString& string, const QVariant& length);
    static bool isLengthOf(const QString& fieldText, TextRange range, const QString& string, const QVariant& length);
    // The edit brings in a space: anywhere (no position), or at the start of
    // the replacement when the edit starts at the position.
    static bool forbidInputBlankOf(TextRange range, const QString& content, const QVariant& location,
                                   const QWidget* field = nullptr);
    // Spaces off both ends; null for a null text or one of fewer than two characters.
    static QString deleteBlankSpace(const QString& text);

private:
    ServeForVCOfTextfield() = default;
    void moveView(double y, bool animated);

    QPointer<QWidget> m_view;
    double m_height = 0;
    double m_keyboardOfHeight = 0;
    double m_originY = 0;
    bool m_observing = false;
};
