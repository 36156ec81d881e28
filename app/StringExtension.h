#pragma once
// Small text helpers of the forms.
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QVariant>

namespace StringExtension {
// Without leading and trailing white space and line ends.
QString trim(const QString& text);
bool isEmpty(const QString& text);
// "" for a null value, a null text or one that is empty once trimmed; any other text unchanged.
QString filterString(const QVariant& value);
// The bounding size of the text in that font, wrapped at maxW, height unlimited.
QSizeF sizeWithFont(const QString& text, const QFont& font, double maxW);
QSizeF sizeWithFont(const QString& text, const QFont& font);
} // namespace StringExtension
