#pragma once

#include "presentation/dialogs/dialog_host.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace trovaleza {

struct InicializarNovoCordel;
struct SettingsModel;

// A booklet's catalogue data as the dialog gives it back.
struct MetadataResult {
    QString titulo;
    QStringList autores;
    QString local;
    QString data;
    QString genero;
};

// The event that starts a new booklet with `result`'s catalogue data and the default font and
// margins of `settings`.
InicializarNovoCordel novoCordelEvent(const MetadataResult& result, const SettingsModel& settings);

// What the caller shows in the dialog.
struct MetadataInput {
    bool isNovo = true;
    QString titulo;
    QStringList autores;
    QString local;
    QString data; // empty: today
    QString genero = QStringLiteral("Cultura Popular");

    // The new-booklet form: empty fields, genre "Cultura Popular".
    static MetadataInput novo() { return MetadataInput{}; }
};

// Asks for a booklet's title, authors, place, date and genre: for a new booklet ("Criar
// Cordel", or "Pular" for the defaults) or to edit the open one ("Salvar"). A click outside
// does not close it; Enter means the filled button, never "Cancelar".
class MetadataDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    static const QStringList& generos();

    MetadataDialog(MetadataInput input, QWidget* parent, QDate today = QDate::currentDate());

    // The answer once the dialog was accepted; nothing after "Cancelar".
    const std::optional<MetadataResult>& result() const { return m_result; }

    // Shows the dialog and waits for its answer.
    static QCoro::Task<std::optional<MetadataResult>> ask(QWidget* parent, MetadataInput input);

    QLineEdit* tituloField() const { return m_titulo; }
    QLineEdit* autoresField() const { return m_autores; }
    QLineEdit* localField() const { return m_local; }
    QLineEdit* dataField() const { return m_data; }
    QComboBox* generoBox() const { return m_genero; }
    QLineEdit* outroGeneroField() const { return m_outroGenero; }
    QPushButton* cancelarButton() const { return m_cancelar; }
    QPushButton* pularButton() const { return m_pular; }
    QPushButton* confirmarButton() const { return m_confirmar; }
    // The validation message under a field, empty when none is shown.
    QString errorOf(QLineEdit* field) const;

private:
    QWidget* buildForm(QVBoxLayout* outer);
    void buildTextFields(QWidget* content, QVBoxLayout* form);
    void buildGeneroFields(QWidget* content, QVBoxLayout* form);
    void buildButtons(QVBoxLayout* outer);
    void showInitialValues(QDate today);
    void onGeneroChanged(int index);
    void onConfirmar();
    void onPular();
    QLabel* errorLabel(QLineEdit* field) const;

    MetadataInput m_input;
    std::optional<MetadataResult> m_result;
    QLineEdit* m_titulo = nullptr;
    QLineEdit* m_autores = nullptr;
    QLineEdit* m_local = nullptr;
    QLineEdit* m_data = nullptr;
    QComboBox* m_genero = nullptr;
    QWidget* m_outroGeneroBox = nullptr;
    QLineEdit* m_outroGenero = nullptr;
    QPushButton* m_cancelar = nullptr;
    QPushButton* m_pular = nullptr;
    QPushButton* m_confirmar = nullptr;
};

} // namespace trovaleza
