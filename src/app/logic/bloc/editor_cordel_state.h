#pragma once

#include <QString>

#include <memory>

namespace trovaleza {

class CordelModel;
// A booklet snapshot as the editor store keeps and publishes it; identity matters (undo/redo).
using CordelPtr = std::shared_ptr<const CordelModel>;

// States of the editor store. They define no equality: every published object is delivered.
struct EditorCordelState {
    virtual ~EditorCordelState() = default;
};

// A new store, before any booklet.
struct EditorInitial final : EditorCordelState {};

// A booklet is being opened or created.
struct EditorCarregando final : EditorCordelState {};

// The booklet on screen; whether the undo and redo histories were non-empty when published.
struct EditorCarregado final : EditorCordelState {
    EditorCarregado(CordelPtr cordel, bool canUndo, bool canRedo)
        : cordel(std::move(cordel)), canUndo(canUndo), canRedo(canRedo) {}
    const CordelPtr cordel;
    const bool canUndo;
    const bool canRedo;
};

// Opening a booklet failed, with the Portuguese reason for the user. When a booklet was open
// before, the store publishes it again right after this state, with its history kept.
struct EditorErro final : EditorCordelState {
    EditorErro() = default;
    explicit EditorErro(QString mensagem) : mensagem(std::move(mensagem)) {}
    const QString mensagem;
};

} // namespace trovaleza
