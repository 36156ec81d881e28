/*
 * Serves the forms from one instance that never goes away. The keyboard-avoidance part keeps a
 * weak pointer to the served view, the field's bottom, the keyboard height and the view's resting
 * y. Keyboard signals and changeViewFrame turn these into a target y through coveredBy.
 * startServeFor must run first, because it connects the keyboard signals, and setHeight and
 * setOriginY should be set before the keyboard moves. The validators and edit filters are
 * stateless static helpers.
 */
#include "ServeForVCOfTextfield.h"
#include "Clock.h"
#include "Keyboard.h"

#include <QHash>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QWidget>
#include <cmath>

namespace {

// The validators' patterns. Character classes are lists ([34578], not
// [3|4|5|7|8]): a vertical bar is never a digit or a letter of these numbers.
// Digits are ASCII only.
struct Pattern {
    const char* kind;
    const char* regex;
};
constexpr Pattern kPatterns[] = {
    {"rate", R"(^[1-9]([0-9]+)?([.][0-9]([0-9])?)?$|^[0]([.][0-9]([0-9])?)$)"},
    {"amount", R"(^[1-9]([0-9]+)?$)"},
    {"mobile", R"(^1[34578][0-9][0-9]{8}$)"},
    {"identity", R"(^([0-9]{15}$|^[0-9]{18}$|^[0-9]{17}([0-9]|X|x))$)"},
    {"bankCard", R"(^[0-9]{16}([0-9])?([0-9])?([0-9])?$)"},
    {"license", R"(^[0-9]{15}$|^[0-9]{17}[a-zA-Z]$)"},
};

const QRegularExpression* patternFor(const QString& kind)
{
    // Built once on first use; anchoredPattern makes each pattern match the whole text rather than
    // a part of it.
    static const QHash<QString, QRegularExpression> table = [] {
        QHash<QString, QRegularExpression> t;
        for (const auto& p : kPatterns)
            t.insert(QString::fromLatin1(p.kind),
                     QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(p.regex))));
        return t;
    }();
    auto it = table.constFind(kind);
    return it == table.cend() ? nullptr : &it.value();
}

} // namespace

ServeForVCOfTextfield* ServeForVCOfTextfield::defaultServeForVCOfTextfield()
{
    // Created on first use and never deleted.
    static ServeForVCOfTextfield* instance = new ServeForVCOfTextfield;
    return instance;
}

void ServeForVCOfTextfield::startServeFor(QWidget* view)
{
    // Each call switches to the new view, but the keyboard signals are connected only once, so
    // repeated calls do not make the slots run twice.
    m_view = view;
    if (m_observing)
        return;
    m_observing = true;
    auto& kb = pos::Keyboard::shared();
    connect(&kb, &pos::Keyboard::willChangeFrame, this, &ServeForVCOfTextfield::keyboardWillChange);
    connect(&kb, &pos::Keyboard::willHide, this, &ServeForVCOfTextfield::keyboardWillHide);
}

void ServeForVCOfTextfield::moveView(double y, bool animated)
{
    if (!m_view)
        return;
    const QRect from = m_view->geometry();
    // Only y changes; x is set to 0 and the size is kept.
    const QRect to(0, static_cast<int>(std::lround(y)), from.width(), from.height());
    // Stops and removes any earlier lift animation still running, so two animations do not pull
    // the geometry different ways.
    for (auto* old : m_view->findChildren<QPropertyAnimation*>(QStringLiteral("keyboardLift"), Qt::FindDirectChildrenOnly))
        old->stop(), old->deleteLater();
    // The duration goes through the app clock; a result of 0 or less places the view at once.
    const qint64 ms = animated ? pos::Clock::instance().toRealMs(kAnimationSeconds) : 0;
    if (ms <= 0) {
        m_view->setGeometry(to);
        return;
    }
    auto* anim = new QPropertyAnimation(m_view, "geometry", m_view);
    anim->setObjectName(QStringLiteral("keyboardLift"));
    anim->setDuration(static_cast<int>(ms));
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void ServeForVCOfTextfield::keyboardWillChange(const QRectF& endFrame)
{
    // Stored even without a view, so a later changeViewFrame uses the current keyboard.
    m_keyboardOfHeight = endFrame.height();
    if (!m_view)
        return;
    // Example: a view 600 high, a keyboard 250 high and a field bottom at 400 give 400 − 350 = 50,
    // so the view goes up to originY − 50.
    const double cover = coveredBy(m_view->height(), m_keyboardOfHeight, m_height);
    if (cover > 0)
        moveView(m_originY - cover, true);
}

void ServeForVCOfTextfield::changeViewFrame()
{
    if (!m_view)
        return;
    const double cover = coveredBy(m_view->height(), m_keyboardOfHeight, m_height);
    // Recomputed after the edited field changes; when the new field is not covered, the view goes
    // back to originY.
    moveView(cover > 0 ? m_originY - cover : m_originY, true);
}

void ServeForVCOfTextfield::keyboardWillHide(const QRectF&)
{
    moveView(m_originY, false);
    // Reset so that a later changeViewFrame treats the keyboard as gone and returns the view to
    // originY.
    m_keyboardOfHeight = 0;
}

bool ServeForVCOfTextfield::validateNumber(const QString& text, const QString& kind)
{
    if (text.isNull())
        return false;
    const QRegularExpression* re = patternFor(kind);
    // An empty text reaches the pattern and fails, because every pattern needs at least one digit.
    return re && re->match(text).hasMatch();
}

bool ServeForVCOfTextfield::isUnicharFrom(char16_t lowest, char16_t highest, const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < lowest || c.unicode() > highest)
            return true;
    return false;
}

bool ServeForVCOfTextfield::isLengthOf(const QString& fieldText, TextRange range, const QString& string,
                                       const QVariant& length)
{
    // Length after the edit = current − replaced + inserted. Example: "12345" with range {2, 1}
    // and "ab" gives 6, refused when the maximum is 5. An invalid length reads as 0.
    return fieldText.size() - range.length + string.size() > length.toInt();
}

bool ServeForVCOfTextfield::isLengthOf(const QLineEdit* field, TextRange range, const QString& string,
                                       const QVariant& length)
{
    return isLengthOf(field ? field->text() : QString(), range, string, length);
}

bool ServeForVCOfTextfield::forbidInputBlankOf(TextRange range, const QString& content, const QVariant& location,
                                               const QWidget*)
{
    // Without a position, any space in the inserted text refuses the edit.
    if (!location.isValid() || location.isNull())
        return content.contains(QLatin1Char(' '));
    // With a position, only an insertion at exactly that position that begins with a space is
    // refused; for example, position 0 refuses " a" typed at 0.
    return range.location == location.toInt() && content.startsWith(QLatin1Char(' '));
}

QString ServeForVCOfTextfield::deleteBlankSpace(const QString& text)
{
    if (text.isNull() || text.size() < 2)
        return QString();
    QString s = text;
    // Always keeps at least one character, so "  " becomes " " and not empty.
    while (s.size() > 1 && s.front() == QLatin1Char(' '))
        s.remove(0, 1);
    while (s.size() > 1 && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}
