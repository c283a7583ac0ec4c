#pragma once

#include "core/json/json.h"

#include <QString>

namespace trovaleza {

// One layout template of a cover, an inner page or a back cover: its id, picker name, kind and
// layout options. The options stay raw JSON (key order kept, so a catalogue round-trips) and are
// read through the typed properties below.
class TemplateDefinition {
public:
    // Empty texts and an empty config: every property reads its default.
    TemplateDefinition();
    TemplateDefinition(QString id, QString nome, QString tipo, json::Json config);

    // A catalogue object {"id", "nome", "tipo", "config"}; throws JsonError when "id", "nome" or
    // "tipo" is not a text or "config" is not an object (the value itself is not checked further).
    static TemplateDefinition fromJson(const json::Json& object);
    json::Json toJson() const;

    const QString& id() const { return m_id; }
    const QString& nome() const { return m_nome; }
    const QString& tipo() const { return m_tipo; }
    const json::Json& config() const { return m_config; }

    // Typed properties: a missing key or null gives the default; a value of another JSON type
    // throws JsonError. Reals accept JSON integers.
    bool hasHeader() const;
    bool hasImage() const;
    double imageHeight() const;
    bool hasDivider() const;
    double headerFontSize() const;
    bool isFullScreenImage() const;
    bool hasTitulo() const;
    bool hasAutor() const;
    bool hasRodape() const;
    QString textColor() const;
    bool hasTextShadow() const;
    bool hideImages() const;
    double biografiaFontSizeOffset() const;

    // The same properties for drawing code (paint events, PDF pages), where an exception would end
    // the program: a value of the wrong type gives the default and one log line.
    bool hasHeaderOrDefault() const noexcept;
    bool hasImageOrDefault() const noexcept;
    double imageHeightOrDefault() const noexcept;
    bool hasDividerOrDefault() const noexcept;
    double headerFontSizeOrDefault() const noexcept;
    bool isFullScreenImageOrDefault() const noexcept;
    bool hasTituloOrDefault() const noexcept;
    bool hasAutorOrDefault() const noexcept;
    bool hasRodapeOrDefault() const noexcept;
    QString textColorOrDefault() const noexcept;
    bool hasTextShadowOrDefault() const noexcept;
    bool hideImagesOrDefault() const noexcept;
    double biografiaFontSizeOffsetOrDefault() const noexcept;

    bool operator==(const TemplateDefinition& other) const = default;

private:
    QString m_id;
    QString m_nome;
    QString m_tipo;
    json::Json m_config;
};

} // namespace trovaleza
