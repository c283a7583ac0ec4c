#pragma once

#include "logic/bloc/editor_cordel_bloc.h"

#include "data/models/cordel_model.h"
#include "support/bloc_test_support.h"
#include "support/booklets.h"
#include "support/gate.h"

#include "fake_cordel_repository.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace trovaleza::test {

// A clock the test moves by hand, in milliseconds.
class FakeClock final : public MonotonicClock {
public:
    std::atomic<qint64> ms{0};
    std::chrono::nanoseconds now() const override { return std::chrono::milliseconds(ms.load()); }
};

// A booklet of `n` inner pages numbered 1..n with texts "p1".."pn".
inline CordelModel cordelComPaginas(int n) {
    CordelModel c;
    c.paginas = paginas(n, [](int k) {
        return pagina(PaginaFields{.numeroPagina = k, .texto = QStringLiteral("p%1").arg(k)});
    });
    return c;
}

// A store over the fake repository and clock; records every published state.
class EditorStoreTest : public ::testing::Test {
public:
    void SetUp() override {
        bloc = std::make_unique<EditorCordelBloc>(repo, clock);
        bloc->listen([this](const EditorCordelBloc::StatePtr&,
                            const EditorCordelBloc::StatePtr& n) { publicados.push_back(n); });
    }
    void TearDown() override { EXPECT_TRUE(waitForIdle(*bloc)); }

    template <typename E> void send(E&& event) {
        bloc->add(std::forward<E>(event));
        ASSERT_TRUE(waitForIdle(*bloc));
    }

    // Opens `cordel` through the fake and forgets the states published until then.
    void carregar(const CordelModel& cordel) {
        repo->abrir = [cordel](const QString&) { return cordel; };
        send(AbrirArquivoCrd{.arquivo = QStringLiteral("/livros/a.crd")});
        ASSERT_TRUE(atual());
        publicados.clear();
    }

    CordelPtr atual() const {
        auto c = bloc->stateAs<EditorCarregado>();
        return c ? c->cordel : nullptr;
    }
    std::shared_ptr<const EditorCarregado> carregado() const {
        return bloc->stateAs<EditorCarregado>();
    }
    QString textoPagina(int i) const { return atual()->paginas->at(i)->texto; }

    void digitar(qint64 ms, const QString& texto, int indice = 0) {
        clock->ms = ms;
        send(AtualizarTextoPagina{.indice = indice, .texto = texto});
    }

    // Undoes until the history is empty; returns how many steps there were.
    int desfazerTudo() {
        int passos = 0;
        while (bloc->canUndo()) {
            send(DesfazerEdicao{});
            ++passos;
        }
        return passos;
    }

    std::shared_ptr<FakeCordelRepository> repo = std::make_shared<FakeCordelRepository>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::unique_ptr<EditorCordelBloc> bloc;
    std::vector<EditorCordelBloc::StatePtr> publicados;
};

} // namespace trovaleza::test
