#pragma once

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

// Opening a booklet failed; carries nothing.
struct EditorErro final : EditorCordelState {};

} // namespace trovaleza
