#pragma once

#include "logic/services/pdf/pdf_value.h"

#include <QByteArray>

namespace trovaleza::pdf {

class PdfDocument;

// The document's encryption object: an indirect object whose content is a dictionary (written
// in clear), consulted by the writer for every encrypted string and every stream.
class PdfEncryption {
public:
    virtual ~PdfEncryption() = default;
    PdfEncryption(const PdfEncryption&) = delete;
    PdfEncryption& operator=(const PdfEncryption&) = delete;

    int objectNumber() const { return m_objectNumber; }
    const PdfValue& dictionary() const { return m_dictionary; }

    // The bytes to write for `data` held by indirect object `objectNumber` (generation 0).
    virtual QByteArray encrypt(const QByteArray& data, int objectNumber) const = 0;

protected:
    // Registers the object with `document`: it takes the next object number.
    explicit PdfEncryption(PdfDocument& document);
    PdfValue& mutableDictionary() { return m_dictionary; }

private:
    int m_objectNumber;
    PdfValue m_dictionary = PdfValue::dictionary();
};

} // namespace trovaleza::pdf
