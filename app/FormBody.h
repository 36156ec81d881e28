#pragma once
// The one builder of form bodies: name=value pairs joined by "&" in the order
// the operation fixes. Every value is percent-encoded as UTF-8 when the body is
// built, so that "&", "=", "+" or "%" in a value reach the back end unchanged
// and can neither add nor override a parameter. The signing text is built from
// the raw values.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QImage;

class FormBody {
public:
    FormBody() = default;
    FormBody(std::initializer_list<QPair<QString, QString>> pairs);

    FormBody& add(const QString& name, const QString& value);
    // An image field: the image as JPEG at `quality` (0 to 1), or JPEG bytes
    // as they are. A null image or empty bytes give an empty value.
    FormBody& addImage(const QString& name, const QImage& image, double quality);
    FormBody& addJpeg(const QString& name, const QByteArray& jpeg);
    bool contains(const QString& name) const;
    QString value(const QString& name) const;

    // The body text to send (values percent-encoded).
    QString encoded() const;
    // name=value pairs with raw values, in the body's order or in the order given.
    QString plainText() const;
    QString plainText(const QStringList& order) const;
    // The signing text: plain pairs followed by "&merchantKey=" and the key.
    QString signingText(const QString& key) const;
    QString signingText(const QStringList& order, const QString& key) const;
    // Adds "mac": the MD5 of the signing text (pairs in `order`, or the body's order when empty).
    FormBody& sign(const QString& key, const QStringList& order = {});

    static QString encodeValue(const QString& value);
    // The JPEG of an image at `quality` (0 to 1); empty for a null image.
    static QByteArray jpeg(const QImage& image, double quality);
    // The escaped field text of JPEG bytes.
    static QString imageFormField(const QByteArray& jpeg);

private:
    struct Pair {
        QString name;
        QString value;
        bool escaped = false; // an image field: goes out as it stands
    };
    QList<Pair> m_pairs;
};
