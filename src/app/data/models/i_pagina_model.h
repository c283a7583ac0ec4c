#pragma once

namespace trovaleza {

// The common type of the cover, an inner page and the back cover. Code that needs the kind
// tests the dynamic type (std::dynamic_pointer_cast<const CapaModel>(page), ...).
class IPaginaModel {
public:
    virtual ~IPaginaModel() = default;
    // The stored lock flag: the page is locked against editing.
    virtual bool isBloqueada() const = 0;

protected:
    IPaginaModel() = default;
    IPaginaModel(const IPaginaModel&) = default;
    IPaginaModel(IPaginaModel&&) = default;
    IPaginaModel& operator=(const IPaginaModel&) = default;
    IPaginaModel& operator=(IPaginaModel&&) = default;
};

} // namespace trovaleza
