#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace trovaleza {

// Named on/off switches in their stored order. A switch that is absent counts as off.
class FeatureFlags {
public:
    using Entry = std::pair<QString, bool>;

    FeatureFlags() = default;
    FeatureFlags(std::initializer_list<Entry> entries);

    // The eleven switches of a fresh installation, in their order.
    static FeatureFlags defaults();

    bool value(const QString& name) const;
    bool contains(const QString& name) const;
    // Changes a switch in place, or appends it when it is new.
    void set(const QString& name, bool on);

    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

    bool operator==(const FeatureFlags&) const = default;

private:
    std::vector<Entry> m_entries;
};

// Every key of config.json, in the order the keys are written:
//   X(type, field, "Key", constructor default, default of a key missing from a file)
// The constructor default also serves when no settings text can be read at all. In the last
// column `read` is the record being read; the keys above the current one are already in it.
#define TROVALEZA_SETTINGS_FIELDS(X)                                                               \
    X(double, defaultPageFontSize, "DefaultPageFontSize", 18.0, 18.0)                              \
    X(bool, mostrarNumeroPaginaBranco, "MostrarNumeroPaginaBranco", true, true)                    \
    X(QString, ultimoArquivoAberto, "UltimoArquivoAberto", QString(), QString())                   \
    X(QStringList, recentes, "Recentes", QStringList(), QStringList())                             \
    X(QString, storagePath, "StoragePath", QString(), QString())                                   \
    X(bool, storagePathDefinido, "StoragePathDefinido", false, !read.storagePath.isEmpty())        \
    X(bool, renderizarCapaComoImagem, "RenderizarCapaComoImagem", true, false)                     \
    X(bool, fitToHeight, "FitToHeight", true, false)                                               \
    X(double, larguraMaxPercentualTela, "LarguraMaxPercentualTela", 60.0, 100.0)                   \
    X(QString, defaultFonteMiolo, "DefaultFonteMiolo", QStringLiteral("Helvetica"),                \
      QStringLiteral("Helvetica"))                                                                 \
    X(double, defaultPageMarginLeftPercent, "DefaultPageMarginLeftPercent", 40.0, 29.4)            \
    X(double, defaultPageMarginTopPercent, "DefaultPageMarginTopPercent", 25.0, 20.8)              \
    X(bool, featureImageEditing, "FeatureImageEditing", false, true)                               \
    X(bool, featureFlexibleCoverDiagram, "FeatureFlexibleCoverDiagram", false, false)              \
    X(bool, featurePapiroByDefault, "FeaturePapiroByDefault", false, false)                        \
    X(bool, useButtonsInsteadOfSliders, "UseButtonsInsteadOfSliders", false, false)                \
    X(bool, iniciarComWindows, "IniciarComWindows", false, false)                                  \
    X(bool, iniciarMaximizado, "IniciarMaximizado", true, false)                                   \
    X(double, ttsSpeed, "TtsSpeed", 0.5, 0.5)                                                      \
    X(double, ttsPitch, "TtsPitch", 1.0, 1.0)                                                      \
    X(QString, ttsProvider, "TtsProvider", QStringLiteral("native"), QStringLiteral("native"))     \
    X(QString, geminiApiKey, "GeminiApiKey", QString(), QString())                                 \
    X(QString, geminiVoiceName, "GeminiVoiceName", QStringLiteral("Aoede"),                        \
      QStringLiteral("Aoede"))                                                                     \
    X(bool, modelosPadraoExtraidos, "ModelosPadraoExtraidos", false, false)                        \
    X(FeatureFlags, featureFlags, "FeatureFlags", FeatureFlags::defaults(), FeatureFlags())        \
    X(bool, autosaveEnabled, "AutosaveEnabled", true, true)                                        \
    X(int, autosaveIntervalSeconds, "AutosaveIntervalSeconds", 30, 30)                             \
    X(QString, desktopLayoutMode, "DesktopLayoutMode", QStringLiteral("workstation"),              \
      QStringLiteral("workstation"))                                                               \
    X(bool, rememberAdjustmentsPanelState, "RememberAdjustmentsPanelState", true, true)            \
    X(bool, adjustmentsPanelOpen, "AdjustmentsPanelOpen", true, false)                             \
    X(double, adjustmentsPanelWidth, "AdjustmentsPanelWidth", 320.0, 320.0)                        \
    X(bool, enableCanvasPageScroll, "EnableCanvasPageScroll", false, false)                        \
    X(bool, mostrarLinhaDobra, "MostrarLinhaDobra", true, true)                                    \
    X(bool, mostrarLinhaCorte, "MostrarLinhaCorte", true, true)                                    \
    X(QString, corLinhasGuiaImpressao, "CorLinhasGuiaImpressao", QStringLiteral("#E5E5E5"),        \
      QStringLiteral("#E5E5E5"))                                                                   \
    X(bool, mostrarCreditosTrovaleza, "MostrarCreditosTrovaleza", true, true)                      \
    X(bool, protegerPdfContraCopia, "ProtegerPdfContraCopia", false, false)                        \
    X(bool, featureBloqueioEdicao, "FeatureBloqueioEdicao", false, false)                          \
    X(QStringList, fontesCordelsRemotas, "FontesCordelsRemotas", QStringList(), QStringList())

// Every user setting of the program; a plain value. `SettingsModel{.ttsSpeed = 0.7}` names the
// fields it sets and leaves the others at their constructor defaults.
// `geminiApiKey` holds the plain key: never log or show a whole record.
struct SettingsModel {
#define TROVALEZA_SETTINGS_MEMBER(type, field, key, constructorDefault, missingDefault)            \
    type field = constructorDefault;
    TROVALEZA_SETTINGS_FIELDS(TROVALEZA_SETTINGS_MEMBER)
#undef TROVALEZA_SETTINGS_MEMBER

    // One optional per field: `settings.copyWith({.recentes = list})` changes only the given ones.
    struct Changes {
#define TROVALEZA_SETTINGS_CHANGE(type, field, key, constructorDefault, missingDefault)            \
    std::optional<type> field;
        TROVALEZA_SETTINGS_FIELDS(TROVALEZA_SETTINGS_CHANGE)
#undef TROVALEZA_SETTINGS_CHANGE
    };

    SettingsModel copyWith(const Changes& changes) const;

    // Reads a decoded config.json object. A missing key or null takes the default of a missing
    // key; a value of the wrong type throws JsonError (the caller then uses the constructor
    // defaults whole). Keys that are not settings are ignored.
    static SettingsModel fromJson(const json::Json& object);
    // Every key, in the table's order. "GeminiApiKey" is the plain key: the settings service
    // protects it before writing.
    json::Json toJson() const;

    bool operator==(const SettingsModel&) const = default;
};

} // namespace trovaleza
