#pragma once
// ISO 8583 for the payment host: one constant table describes every field
// (0-64, primary bitmap only) and one generic packer/reader serves them all.
//
// Between packing steps protocol data is upper-case hexadecimal text; only a
// field's data, the assembled message and the frame are bytes.
//
// The host message frame:
//   [2] length of the rest, big-endian  [5] TPDU 60 00 07 00 00
//   [2] message type, BCD               [8] primary bitmap
//   fields in ascending number.
// An answer reaches the drivers without its two length bytes: TPDU at 0,
// message type at 5, bitmap at 7-14, fields from 15.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pos {
class SecretText;
}

struct FieldDef {
    std::int32_t index;   // field number 0-64
    std::int32_t type;    // FieldDef::Type
    std::int32_t varLen;  // 0 fixed, 2 LLVAR, 3 LLLVAR
    std::int32_t dataLen; // fixed: exact length; variable: maximum

    enum Type : std::int32_t {
        Numeric = 0,      // BCD, pad digit after the digits
        Ascii = 1,
        Binary = 2,       // value is hexadecimal text
        NumericRight = 3, // BCD, pad digit before the digits
    };
    // Bytes of the length prefix: 0, 1 (LLVAR) or 2 (LLLVAR).
    int prefixBytes() const { return varLen ? (varLen + 1) / 2 : 0; }
    static const FieldDef& forIndex(int index); // index must be 0-64
};

// One field of a message: its definition, its value as text and its bytes in
// the message (length prefix included).
class FieldVal {
public:
    FieldVal() = default;
    ~FieldVal();
    FieldVal(const FieldVal&) = default;
    FieldVal& operator=(const FieldVal&) = default;
    FieldVal(FieldVal&&) noexcept = default;
    FieldVal& operator=(FieldVal&&) noexcept = default;

    // Packs a value by its field's table row. Nothing for a null or empty
    // text, a field number outside 1-64, a value its type cannot encode (a
    // character outside ASCII, a non-hexadecimal digit) or a length its
    // prefix cannot hold.
    static std::optional<FieldVal> createWithIndex(int index, const QString& value);
    // The same for card data, track data or a PIN block held in a secret
    // text: packed straight from its characters into a wiped buffer, never
    // into a QString. Such a field has no value() or data() text; its bytes()
    // are shared by its copies and wiped when the last copy goes.
    static std::optional<FieldVal> createWithIndex(int index, const pos::SecretText& value);
    // Reads one field from the front of `data` (which may run on past it).
    // Nothing when the bytes are empty or end inside the prefix or the field;
    // `error` then names the field and the offset (offset = `baseOffset` +
    // position in `data`), never a value.
    static std::optional<FieldVal> parseWithIndex(int index, const QByteArray& data,
                                                  QString* error = nullptr, qsizetype baseOffset = 0);
    static std::optional<FieldVal> parseWithIndex(int index, const char* data, qsizetype size,
                                                  QString* error = nullptr, qsizetype baseOffset = 0);

    int index() const { return m_def ? m_def->index : -1; }
    const FieldDef& def() const { return m_def ? *m_def : FieldDef::forIndex(0); }
    void setDef(const FieldDef& def) { m_def = &FieldDef::forIndex(def.index >= 0 && def.index <= 64 ? def.index : 0); }
    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }
    const QByteArray& data() const { return m_data; }
    void setData(const QByteArray& data) { m_data = data; }
    // The field's bytes in the message (prefix included), wherever they are held.
    QByteArrayView bytes() const;
    bool isSecret() const { return bool(m_secret); }

private:
    struct Secret;
    const FieldDef* m_def = nullptr;
    QString m_value;
    QByteArray m_data;
    std::shared_ptr<const Secret> m_secret;
};

using FieldList = std::vector<FieldVal>;

// A read answer: its message type and fields, or the reason it could not be read.
struct IsoAnswer {
    bool ok = false;
    QString messageType; // 4 digits
    FieldList fields;    // ascending field number
    QString error;       // field and offset of a failed read

    const FieldVal* field(int index) const;
    // The field's value, or a null text when the field is absent.
    QString value(int index) const;
};

class ISO8583 {
public:
    // Hexadecimal text codec: two upper-case digits per byte; decoding takes
    // either case. A text with an odd number of digits or a non-digit decodes
    // to nothing (a null array).
    static QString hexEncode(const QByteArray& bytes);
    static QByteArray hexDecode(const QString& text);

    // Four binary digits per hexadecimal digit, most significant first; null
    // for a character that is not a hexadecimal digit.
    static QString binFromHex(const QString& hex);
    // One upper-case hexadecimal digit per group of four binary digits; null
    // when the text is not a multiple of four binary digits.
    static QString hexFromBin(const QString& bin);

    // Field numbers ("%d") whose bits are set, ascending, bit 1 being the most
    // significant bit of the first digit.
    static QStringList indexsFromBitMap(const QString& bitmap);
    // The primary bitmap of the fields as 16 upper-case hexadecimal digits.
    static QString bitMapFromFields(const FieldList& fields);
    // The fields' data in ascending field number (any input order).
    static QByteArray dataWithFields(const FieldList& fields);
    // Reads the fields a bitmap lists from the bytes that follow it. Nothing
    // when any listed field cannot be read, when the bitmap is not 16
    // hexadecimal digits, or when bit 1 (a secondary bitmap) is set. Bytes
    // after the last listed field are ignored.
    static std::optional<FieldList> fieldsFromBitMap(const QString& bitmap, const QByteArray& data,
                                                     QString* error = nullptr);

    // Big-endian length in 1, 2, 4 or 8 bytes (the low-order bytes); null
    // for any other size.
    static QByteArray lenDataWithLength(quint64 length, int size);
    // A big-endian number of 1, 2, 4 or 8 bytes; 0 for any other length.
    static quint64 lenWithData(const QByteArray& data);

    // The transport header every frame carries.
    static QByteArray tpdu();
    // The whole frame for a message type ("0800", "0200") and its fields:
    // length header, TPDU, type, bitmap, fields. Null when the type is not
    // four digits or the frame would not fit the two-byte length.
    static QByteArray frameWithFields(const QString& messageType, const FieldList& fields);
    // Reads an answer as the host link delivers it (length bytes removed).
    // Every read is bounds-checked: an answer shorter than its header, a
    // bitmap listing fields that are not there, a length prefix past the end
    // or a secondary bitmap make a failed read.
    static IsoAnswer readAnswer(const QByteArray& answer);

    // Offsets in an answer without its length bytes.
    static constexpr int kAnswerTypeOffset = 5;
    static constexpr int kAnswerBitmapOffset = 7;
    static constexpr int kAnswerFieldsOffset = 15;
};
