#include "TelephoneView.h"

#include <QLabel>

namespace {
// The hotline's blue, for the question and the number alike.
const QColor kHotlineBlue(0, 122, 255);

QLabel* makeLabel(QWidget* parent, const char* name, int pixelSize, bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kHotlineBlue);
    label->setPalette(p);
    return label;
}
} // namespace

TelephoneView::TelephoneView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("telephoneView"));
    m_questionLabel = makeLabel(this, "questionLabel", 14, false);
    m_telephoneLabel = makeLabel(this, "telephoneLabel", 15, true);
    setGeometry(frame);
}

void TelephoneView::resizeEvent(QResizeEvent*)
{
    // The question in the top third, the number in the two thirds below it.
    const int w = width(), third = height() / 3;
    m_questionLabel->setGeometry(0, 0, w, third);
    m_telephoneLabel->setGeometry(0, third, w, height() - third);
}
