#pragma once

#include "data/services/template_definition.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace trovaleza {

class AssetBundle;

// The template lists of the three page kinds with their lookups. Starts with the built-in
// templates; `carregar` replaces each list with its catalogue among the assets.
class TemplateLists {
public:
    TemplateLists();

    // Loads "assets/templates/capas.json", "paginas.json" and "contracapas.json" in this order.
    // A catalogue that is missing, not JSON or not an array leaves its list as it was; an entry
    // that cannot be read ends that list there. Every failure is logged; nothing is thrown.
    void carregar(const AssetBundle& bundle);

    const QList<TemplateDefinition>& capas() const { return m_capas; }
    const QList<TemplateDefinition>& paginas() const { return m_paginas; }
    const QList<TemplateDefinition>& contracapas() const { return m_contracapas; }

    // The template with that id; else the list's "…_modelo_1"; else the built-in "…_modelo_1".
    TemplateDefinition getCapa(const QString& id) const;
    TemplateDefinition getPagina(const QString& id) const;
    TemplateDefinition getContraCapa(const QString& id) const;

    static const QList<TemplateDefinition>& defaultCapas();
    static const QList<TemplateDefinition>& defaultPaginas();
    static const QList<TemplateDefinition>& defaultContraCapas();

private:
    QList<TemplateDefinition> m_capas;
    QList<TemplateDefinition> m_paginas;
    QList<TemplateDefinition> m_contracapas;
};

// The process-wide template lists, filled once at start-up. Lookups may come from any thread
// (PDF pages are laid out off the UI thread) and return copies.
class TemplateRegistry {
public:
    // Loads the catalogues of `assets`; never fails.
    static QCoro::Task<> inicializar(const AssetBundle& assets);

    static TemplateDefinition getCapa(const QString& id);
    static TemplateDefinition getPagina(const QString& id);
    static TemplateDefinition getContraCapa(const QString& id);

    static QList<TemplateDefinition> capas();
    static QList<TemplateDefinition> paginas();
    static QList<TemplateDefinition> contracapas();
};

} // namespace trovaleza
