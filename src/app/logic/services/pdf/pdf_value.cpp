/*
 * Builds an in-memory tree of PDF values and serialises it as PDF syntax. Each factory sets a Kind
 * and fills only the fields that kind reads: m_integer for booleans, integers and references,
 * m_real for reals, m_bytes for names and strings, m_items for array entries, and m_keys paired by
 * index with m_items for dictionaries. write recurses through arrays and dictionaries and passes
 * the same object number and encryption object down, so a nested string marked encrypted uses the
 * number of the indirect object that holds it. Numbers go through formatNumber, so the output
 * never depends on the locale and never uses exponents.
 */
#include "logic/services/pdf/pdf_value.h"

#include "logic/services/pdf/pdf_encryption.h"

#include <charconv>
#include <cmath>

namespace trovaleza::pdf {

// Rounding to six decimals first hides float noise. For example, 2.0000001 rounds to 2 and prints
// as an integer, while 0.125 is formatted as "0.125000" and trimmed to "0.125".
QByteArray formatNumber(double value) {
    // NaN and the infinities have no PDF spelling, so they are written as 0.
    if (!std::isfinite(value)) {
        return "0";
    }
    const double rounded = std::round(value * 1e6) / 1e6;
    // The 1e15 bound keeps the qint64 cast exact and in range. Larger whole values go to the fixed
    // formatter, and the trimming below removes their ".000000".
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e15) {
        return QByteArray::number(static_cast<qint64>(rounded));
    }
    char buffer[64];
    // std::to_chars ignores the C locale, unlike printf under pt_BR.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 6);
    QByteArray text(buffer, static_cast<int>(result.ptr - buffer));
    // Zeros are chopped only back to the point, because fixed output always has one. For example,
    // "1.500000" becomes "1.5".
    while (text.endsWith('0')) {
        text.chop(1);
    }
    if (text.endsWith('.')) {
        text.chop(1);
    }
    if (text == "-0") {
        return "0";
    }
    return text;
}

// Booleans share m_integer with integers and references, and write turns it back into true or
// false.
PdfValue PdfValue::boolean(bool value) {
    PdfValue v;
    v.m_kind = Kind::Bool;
    v.m_integer = value ? 1 : 0;
    return v;
}

PdfValue PdfValue::integer(qint64 value) {
    PdfValue v;
    v.m_kind = Kind::Integer;
    v.m_integer = value;
    return v;
}

PdfValue PdfValue::real(double value) {
    PdfValue v;
    v.m_kind = Kind::Real;
    v.m_real = value;
    return v;
}

PdfValue PdfValue::name(const QByteArray& name) {
    PdfValue v;
    v.m_kind = Kind::Name;
    v.m_bytes = name;
    return v;
}

// hex only chooses the <...> spelling. m_encrypted decides whether write passes the bytes to the
// encryption object.
PdfValue PdfValue::string(const QByteArray& bytes, bool encrypted, bool hex) {
    PdfValue v;
    v.m_kind = Kind::String;
    v.m_bytes = bytes;
    v.m_encrypted = encrypted;
    v.m_hex = hex;
    return v;
}

// Printable ASCII from 0x20 to 0x7E is written one byte per character. A single other character
// switches the whole string to UTF-16BE. For example, "Olá" becomes FE FF 00 4F 00 6C 00 E1.
PdfValue PdfValue::text(const QString& text) {
    bool plain = true;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            plain = false;
            break;
        }
    }
    if (plain) {
        return string(text.toLatin1());
    }
    // Each QChar is one UTF-16 code unit, so a character outside the Basic Multilingual Plane
    // comes through as its surrogate pair, high byte first.
    QByteArray utf16("\xFE\xFF", 2);
    for (QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return string(utf16);
}

// Only the object number is stored, and write always emits generation 0.
PdfValue PdfValue::reference(int objectNumber) {
    PdfValue v;
    v.m_kind = Kind::Reference;
    v.m_integer = objectNumber;
    return v;
}

PdfValue PdfValue::array(std::initializer_list<PdfValue> items) {
    PdfValue v;
    v.m_kind = Kind::Array;
    v.m_items.assign(items.begin(), items.end());
    return v;
}

// Every entry becomes a Real, but whole values still print as integers through formatNumber.
PdfValue PdfValue::numbers(std::initializer_list<double> items) {
    PdfValue v;
    v.m_kind = Kind::Array;
    for (double item : items) {
        v.m_items.push_back(real(item));
    }
    return v;
}

PdfValue PdfValue::dictionary() {
    PdfValue v;
    v.m_kind = Kind::Dictionary;
    return v;
}

// The linear search keeps insertion order, and a replaced key keeps its original position.
// Returning *this lets calls chain, as the encryption dictionary does.
PdfValue& PdfValue::set(const QByteArray& key, PdfValue value) {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key) {
            m_items[i] = std::move(value);
            return *this;
        }
    }
    m_keys.push_back(key);
    m_items.push_back(std::move(value));
    return *this;
}

// The returned pointer points into m_items. It can dangle after a later set or append reallocates
// the vector.
const PdfValue* PdfValue::get(const QByteArray& key) const {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key) {
            return &m_items[i];
        }
    }
    return nullptr;
}

PdfValue& PdfValue::append(PdfValue value) {
    m_items.push_back(std::move(value));
    return *this;
}

namespace {

// Bytes outside printable ASCII, the PDF delimiters and '#' itself are written as '#' plus two
// upper-case hex digits. For example, "A B" becomes /A#20B.
void writeName(QByteArray& out, const QByteArray& name) {
    out.append('/');
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x21 || c > 0x7E || QByteArray("#()<>[]{}/%").contains(ch)) {
            out.append('#');
            out.append(QByteArray::number(c, 16).rightJustified(2, '0').toUpper());
        } else {
            out.append(ch);
        }
    }
}

// Only parentheses and the backslash need escaping inside a literal. CR and LF are escaped so a
// reader's end-of-line handling cannot alter them, and every other byte, including non-ASCII, is
// written raw.
void writeLiteral(QByteArray& out, const QByteArray& bytes) {
    out.append('(');
    for (char ch : bytes) {
        switch (ch) {
        case '(':
        case ')':
        case '\\':
            out.append('\\');
            out.append(ch);
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\n':
            out.append("\\n");
            break;
        default:
            out.append(ch);
        }
    }
    out.append(')');
}

} // namespace

void PdfValue::write(QByteArray& out, int objectNumber, const PdfEncryption* encryption) const {
    switch (m_kind) {
    case Kind::Null:
        out.append("null");
        break;
    case Kind::Bool:
        out.append(m_integer ? "true" : "false");
        break;
    case Kind::Integer:
        out.append(QByteArray::number(m_integer));
        break;
    case Kind::Real:
        out.append(formatNumber(m_real));
        break;
    case Kind::Name:
        writeName(out, m_bytes);
        break;
    case Kind::String: {
        // A string is encrypted only when it is marked and an encryption object is given.
        // Otherwise its bytes go out unchanged.
        const bool encrypt = m_encrypted && encryption != nullptr;
        const QByteArray data = encrypt ? encryption->encrypt(m_bytes, objectNumber) : m_bytes;
        // Encrypted bytes are arbitrary binary, so they are always written in hex.
        if (m_hex || encrypt) {
            out.append('<');
            out.append(data.toHex().toUpper());
            out.append('>');
        } else {
            writeLiteral(out, data);
        }
        break;
    }
    case Kind::Reference:
        out.append(QByteArray::number(m_integer));
        out.append(" 0 R");
        break;
    case Kind::Array:
        out.append('[');
        // Array entries are separated by single spaces and recurse with the same objectNumber and
        // encryption.
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (i > 0) {
                out.append(' ');
            }
            m_items[i].write(out, objectNumber, encryption);
        }
        out.append(']');
        break;
    case Kind::Dictionary:
        out.append("<<");
        // No separator is written between pairs. Each value is followed directly by the next key's
        // '/', which PDF treats as a delimiter.
        for (size_t i = 0; i < m_keys.size(); ++i) {
            writeName(out, m_keys[i]);
            out.append(' ');
            m_items[i].write(out, objectNumber, encryption);
        }
        out.append(">>");
        break;
    }
}

} // namespace trovaleza::pdf
