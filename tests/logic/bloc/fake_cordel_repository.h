#pragma once

#include "core/errors/errors.h"
#include "data/models/cordel_model.h"
#include "data/repositories/cordel_repository_interface.h"

#include <functional>
#include <mutex>
#include <vector>

namespace trovaleza::test {

// The package repository for store tests. Each call runs the matching function on the worker
// thread: set it before sending the event to return a booklet, throw, or wait on a Gate.
// By default opening returns an empty booklet whose path is the file asked for, the blank
// package cannot be read, and saving succeeds.
class FakeCordelRepository final : public CordelRepositoryInterface {
public:
    std::function<CordelModel(const QString&)> abrir = [](const QString& arquivo) {
        CordelModel c;
        c.path = arquivo;
        return c;
    };
    std::function<CordelModel()> abrirDosAssets = []() -> CordelModel {
        throw Error(QStringLiteral("pacote em branco ausente"));
    };
    std::function<void(const CordelModel&, const QString&)> salvar = [](const CordelModel&,
                                                                        const QString&) {};

    struct Salvo {
        CordelModel cordel;
        QString path;
        std::optional<QByteArray> thumbnail;
    };
    std::vector<Salvo> salvos() {
        std::lock_guard lock(m_mutex);
        return m_salvos;
    }

    void salvarPacote(const CordelModel& cordel, const QString& targetPath,
                      const std::optional<QByteArray>& thumbnailPng) override {
        salvar(cordel, targetPath);
        std::lock_guard lock(m_mutex);
        m_salvos.push_back({cordel, targetPath, thumbnailPng});
    }
    CordelModel abrirArquivoCrd(const QString& arquivo) override { return abrir(arquivo); }
    CordelModel abrirCrdDosAssets() override { return abrirDosAssets(); }

private:
    std::mutex m_mutex;
    std::vector<Salvo> m_salvos;
};

} // namespace trovaleza::test
