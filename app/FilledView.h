#pragma once
// A plain view that paints its background colour (alpha included), with
// rounded corners when asked: masks, panels and separators of the dialogs.
#include <QPainter>
#include <QWidget>

class FilledView : public QWidget {
public:
    explicit FilledView(const QColor& color, double cornerRadius = 0, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_color(color)
        , m_radius(cornerRadius)
    {
    }
    QColor color() const { return m_color; }
    double cornerRadius() const { return m_radius; }
    void setColor(const QColor& c)
    {
        m_color = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_radius > 0) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(m_color);
            p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        } else {
            p.fillRect(rect(), m_color);
        }
    }

private:
    QColor m_color;
    double m_radius;
};
