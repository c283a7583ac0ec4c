#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace trovaleza {

class CropView;
class ScreenStack;

// The image studio: the user crops a picture and may give it the woodcut look ("Efeito
// Cordel": black on transparent or on white by a brightness threshold). It closes with the
// finished picture as PNG bytes, or with nothing through the back button.
class ImageEditorPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewDelayMs = 50;

    ImageEditorPage(QByteArray imageBytes, QString title, QWidget* parent = nullptr);
    ~ImageEditorPage() override;

    // Pushes a studio on `screens`, waits until it closes and removes it; the finished PNG, or
    // nothing when the user went back (or the studio went away).
    static QCoro::Task<std::optional<QByteArray>> abrir(ScreenStack& screens, QByteArray imageBytes,
                                                        QString title);

    const QString& title() const { return m_title; }
    // What the crop view shows, what the result view shows, and the state of the controls.
    const QByteArray& previewBytes() const { return m_preview; }
    const QByteArray& resultBytes() const { return m_result; }
    bool isWorking() const { return m_working; }
    bool isResultMode() const { return m_resultMode; }
    int threshold() const { return m_threshold; }
    CropView* cropView() const { return m_cropView; }
    // The value the studio closed with (set once `closed` was emitted).
    const std::optional<QByteArray>& value() const { return m_value; }

signals:
    void previewUpdated();
    void resultUpdated();
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    QWidget* buildTitleBar();
    QWidget* buildPictureArea();
    QWidget* buildCropPage();
    QWidget* buildResultPage();
    QWidget* buildControls();
    void buildEffectRow(QWidget* panel, QVBoxLayout* panelLayout);
    void buildLevelRow(QWidget* panel, QVBoxLayout* panelLayout);
    void buildTransparentRow(QWidget* panel, QVBoxLayout* panelLayout);
    void connectControls();
    void applyThresholdRealTime();
    void computePreview();
    void onEffectToggled(bool on);
    void onConfirm();
    void onCropped(const QByteArray& png);
    void backToCrop();
    void close(std::optional<QByteArray> value);
    void refresh();

    QByteArray m_imageBytes;
    QString m_title;
    std::optional<QImage> m_decoded;
    QByteArray m_preview;
    QByteArray m_result;
    int m_threshold = 128;
    bool m_effectOn = true;
    bool m_transparent = true;
    bool m_working = false;
    bool m_resultMode = false;
    bool m_computingResult = false;
    quint64 m_previewRequest = 0;
    quint64 m_resultRequest = 0;
    std::optional<QByteArray> m_value;
    bool m_closed = false;

    QTimer* m_previewTimer = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_confirm = nullptr;
    QToolButton* m_save = nullptr;
    QStackedWidget* m_area = nullptr;
    CropView* m_cropView = nullptr;
    QProgressBar* m_cropBusy = nullptr;
    QLabel* m_resultView = nullptr;
    QProgressBar* m_resultBusy = nullptr;
    QCheckBox* m_effect = nullptr;
    QPushButton* m_backToCrop = nullptr;
    QWidget* m_levelRow = nullptr;
    QSlider* m_level = nullptr;
    QLabel* m_levelValue = nullptr;
    QWidget* m_transparentRow = nullptr;
    QCheckBox* m_transparentSwitch = nullptr;
};

} // namespace trovaleza
