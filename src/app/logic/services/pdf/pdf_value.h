#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <vector>

namespace trovaleza::pdf {

class PdfEncryption;

// Locale-free PDF number: at most six decimals, no exponent, trailing zeros dropped.
QByteArray formatNumber(double value);

// One PDF value; arrays and dictionaries keep their entries in insertion order.
class PdfValue {
public:
    enum class Kind { Null, Bool, Integer, Real, Name, String, Reference, Array, Dictionary };

    PdfValue() = default;
    static PdfValue null() { return {}; }
    static PdfValue boolean(bool value);
    static PdfValue integer(qint64 value);
    static PdfValue real(double value);
    static PdfValue name(const QByteArray& name);
    // A byte string; `encrypted` strings go through the document's encryption object.
    static PdfValue string(const QByteArray& bytes, bool encrypted = true, bool hex = false);
    // A text string: plain when it is printable ASCII, else UTF-16BE with a byte-order mark.
    static PdfValue text(const QString& text);
    static PdfValue reference(int objectNumber);
    static PdfValue array(std::initializer_list<PdfValue> items = {});
    static PdfValue numbers(std::initializer_list<double> items);
    static PdfValue dictionary();

    Kind kind() const { return m_kind; }

    // Dictionaries: replaces an existing key or appends it.
    PdfValue& set(const QByteArray& key, PdfValue value);
    const PdfValue* get(const QByteArray& key) const;
    // Arrays.
    PdfValue& append(PdfValue value);
    const std::vector<PdfValue>& items() const { return m_items; }
    const std::vector<QByteArray>& keys() const { return m_keys; }
    const QByteArray& bytes() const { return m_bytes; }
    qint64 integerValue() const { return m_integer; }

    // Serialises the value; strings marked encrypted are handed to `encryption` (when not null)
    // with `objectNumber`, the indirect object that holds them.
    void write(QByteArray& out, int objectNumber, const PdfEncryption* encryption) const;

private:
    Kind m_kind = Kind::Null;
    qint64 m_integer = 0;
    double m_real = 0;
    bool m_encrypted = false;
    bool m_hex = false;
    QByteArray m_bytes;
    std::vector<QByteArray> m_keys;
    std::vector<PdfValue> m_items;
};

} // namespace trovaleza::pdf
