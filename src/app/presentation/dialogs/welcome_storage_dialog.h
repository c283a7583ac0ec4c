#pragma once

#include "presentation/dialogs/dialog_host.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace trovaleza {

class FileChooser;

// Asks on the first run where the booklets are to be kept: the proposed folder or one picked
// with "Procurar". Confirming creates the folder when missing (a failure to create it is
// ignored), hands it to `onConfirm` exactly as chosen and closes. A click outside does not
// close it.
class WelcomeStorageDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    WelcomeStorageDialog(QString defaultPath, std::function<void(const QString&)> onConfirm,
                         FileChooser& files, QWidget* parent = nullptr);

    bool useDefault() const { return m_useDefault; }
    const std::optional<QString>& customPath() const { return m_customPath; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    // The two options, as a tap on their box.
    void chooseDefault();
    void chooseCustom();
    QCoro::Task<> procurar();
    void confirmar();

    QPushButton* procurarButton() const { return m_procurar; }
    QPushButton* confirmarButton() const { return m_confirmar; }
    QRadioButton* defaultRadio() const { return m_defaultRadio; }
    QRadioButton* customRadio() const { return m_customRadio; }
    QLabel* customPathLabel() const { return m_customPathLabel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDefaultOption(QVBoxLayout* col);
    void buildCustomOption(QVBoxLayout* col);
    void buildErrorBox(QVBoxLayout* col);
    void buildConfirmButton(QVBoxLayout* col);
    void refresh();

    QString m_defaultPath;
    std::function<void(const QString&)> m_onConfirm;
    FileChooser& m_files;
    bool m_useDefault = true;
    std::optional<QString> m_customPath;
    std::optional<QString> m_errorMessage;

    QFrame* m_defaultBox = nullptr;
    QFrame* m_customBox = nullptr;
    QRadioButton* m_defaultRadio = nullptr;
    QRadioButton* m_customRadio = nullptr;
    QLabel* m_customPathLabel = nullptr;
    QFrame* m_errorBox = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_procurar = nullptr;
    QPushButton* m_confirmar = nullptr;
};

} // namespace trovaleza
