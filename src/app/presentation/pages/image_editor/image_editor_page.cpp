/*
 * A full screen where a picture is cropped and given the woodcut look. The crop view shows a
 * preview of the whole picture, the check mark cuts it, and the result page shows the cut with the
 * effect; the save symbol returns that result. A preview waits for a single-shot timer, so a burst
 * of control changes makes one preview, and then runs on a worker; results also run on a worker.
 * Each request takes a number, and a worker's answer whose number is no longer current is dropped.
 * abrir pushes the page on a ScreenStack and resumes once the page closes or is destroyed.
 */
#include "presentation/pages/image_editor/image_editor_page.h"

#include "presentation/dialogs/dialog_host.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"
#include "presentation/pages/image_editor/crop_view.h"
#include "presentation/pages/image_editor/efeito_cordel.h"
#include "presentation/screen_stack.h"

#include <QCheckBox>
#include <QCoro/QCoroSignal>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace trovaleza {

namespace {

// A bold label with plain text, so markup in the caption is never interpreted.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QProgressBar* busyIndicator(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // A range of 0 to 0 makes the bar an endless busy indicator. It starts hidden, and refresh
    // shows it while work runs.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(64, 6);
    bar->hide();
    return bar;
}

// A white symbol button of the title bar.
QToolButton* titleButton(QWidget* bar, const QString& name, const QString& glyph,
                         const QString& tip) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setIcon(icons::line(glyph, theme::scheme().onPrimary));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The woodcut look on a copy of `imagem`, as PNG (run on a worker).
QByteArray thresholdPng(QImage imagem, int limiar, bool transparente) {
    return efeito_cordel::codificarPng(
        efeito_cordel::aplicar(std::move(imagem), limiar, transparente));
}

} // namespace

ImageEditorPage::ImageEditorPage(QByteArray imageBytes, QString title, QWidget* parent)
    : QWidget(parent), m_imageBytes(std::move(imageBytes)), m_title(std::move(title)),
      m_preview(m_imageBytes), m_result(m_imageBytes) {
    setObjectName(QStringLiteral("ImageEditorPage"));
    // Decoded once: every preview starts from a copy of this picture.
    m_decoded = efeito_cordel::decodificar(m_imageBytes);
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(kPreviewDelayMs);
    connect(m_previewTimer, &QTimer::timeout, this, &ImageEditorPage::computePreview);
    // buildUi must run before refresh, which reads the widgets it makes. The first effect preview
    // is only scheduled here; until the timer fires, the crop view shows the received bytes.
    buildUi();
    refresh();
    applyThresholdRealTime();
}

ImageEditorPage::~ImageEditorPage() {
    m_previewTimer->stop();
}

void ImageEditorPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The crop view scales itself when it paints, but the result pixmap is scaled once in refresh,
    // so a resize has to redo it.
    if (m_resultMode)
        refresh();
}

void ImageEditorPage::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTitleBar());
    root->addWidget(buildPictureArea(), 1);
    root->addWidget(buildControls());
    // The connections come last because they need every widget the builders make.
    connectControls();
}

// Back, title, and the check mark (crop) or the save symbol (result).
QWidget* ImageEditorPage::buildTitleBar() {
    const theme::Scheme& scheme = theme::scheme();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ImageEditorTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#ImageEditorTitleBar { background: %1; }"
                                      "#ImageEditorTitleBar QLabel { color: %2; }"
                                      "#ImageEditorTitleBar QToolButton { background: transparent;"
                                      " border: none; border-radius: 18px; padding: 6px; }"
                                      "#ImageEditorTitleBar QToolButton:hover,"
                                      " #ImageEditorTitleBar QToolButton:focus"
                                      " { background: rgba(255, 255, 255, 40); }"
                                      "#ImageEditorTitleBar QToolButton:disabled"
                                      " { background: transparent; }")
                           .arg(scheme.primary.name(), scheme.onPrimary.name()));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    m_back = titleButton(bar, QStringLiteral("ImageEditorBack"), QStringLiteral("back"),
                         QStringLiteral("Voltar"));
    auto* titleLabel = new QLabel(m_title, bar);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont tf = titleLabel->font();
    tf.setPointSizeF(14);
    titleLabel->setFont(tf);
    m_confirm = titleButton(bar, QStringLiteral("ImageEditorConfirm"), QStringLiteral("check"),
                            QStringLiteral("Recortar"));
    m_save = titleButton(bar, QStringLiteral("ImageEditorSave"), QStringLiteral("save"),
                         QStringLiteral("Salvar"));
    barLayout->addWidget(m_back);
    barLayout->addWidget(titleLabel, 1);
    barLayout->addWidget(m_confirm);
    barLayout->addWidget(m_save);
    return bar;
}

// The crop view, or the result on light grey.
QWidget* ImageEditorPage::buildPictureArea() {
    m_area = new QStackedWidget(this);
    // The crop page is at index 0 and the result page at index 1; refresh picks between them by
    // this order.
    m_area->addWidget(buildCropPage());
    m_area->addWidget(buildResultPage());
    return m_area;
}

QWidget* ImageEditorPage::buildCropPage() {
    auto* cropPage = new QWidget(m_area);
    auto* cropLayout = new QGridLayout(cropPage);
    cropLayout->setContentsMargins(0, 0, 0, 0);
    m_cropView = new CropView(cropPage);
    m_cropView->setImageBytes(m_preview);
    m_cropBusy = busyIndicator(cropPage);
    cropLayout->addWidget(m_cropView, 0, 0);
    // The busy bar shares the crop view's grid cell and floats over its top-left corner.
    cropLayout->addWidget(m_cropBusy, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    return cropPage;
}

QWidget* ImageEditorPage::buildResultPage() {
    auto* resultPage = new QWidget(m_area);
    resultPage->setObjectName(QStringLiteral("ImageEditorResult"));
    resultPage->setAttribute(Qt::WA_StyledBackground);
    resultPage->setStyleSheet(QStringLiteral("#ImageEditorResult { background: #E0E0E0; }"));
    auto* resultLayout = new QVBoxLayout(resultPage);
    m_resultView = new QLabel(resultPage);
    m_resultView->setAlignment(Qt::AlignCenter);
    // With an Ignored size policy, a large pixmap does not force the layout to grow; refresh fits
    // the pixmap to the area instead.
    m_resultView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_resultBusy = busyIndicator(resultPage);
    resultLayout->addWidget(m_resultView, 1);
    resultLayout->addWidget(m_resultBusy, 0, Qt::AlignCenter);
    return resultPage;
}

QWidget* ImageEditorPage::buildControls() {
    const theme::Scheme& scheme = theme::scheme();
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ImageEditorControls"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QStringLiteral("#ImageEditorControls { background: %1; }").arg(scheme.surface.name()));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(16, 10, 16, 12);
    panelLayout->setSpacing(6);

    buildEffectRow(panel, panelLayout);
    buildLevelRow(panel, panelLayout);
    buildTransparentRow(panel, panelLayout);
    return panel;
}

// The effect switch and the way back to cropping.
void ImageEditorPage::buildEffectRow(QWidget* panel, QVBoxLayout* panelLayout) {
    auto* effectRow = new QHBoxLayout;
    effectRow->addWidget(caption(QStringLiteral("Aplicar Efeito Cordel:"), panel));
    m_effect = new QCheckBox(panel);
    m_effect->setObjectName(QStringLiteral("EfeitoCordelSwitch"));
    // The box is checked before connectControls, so no toggled handler runs for this starting
    // state.
    m_effect->setChecked(true);
    effectRow->addWidget(m_effect);
    effectRow->addStretch(1);
    m_backToCrop = new QPushButton(QStringLiteral("Voltar para Recorte"), panel);
    effectRow->addWidget(m_backToCrop);
    panelLayout->addLayout(effectRow);
}

// The threshold slider; its value shows while the slider is held.
void ImageEditorPage::buildLevelRow(QWidget* panel, QVBoxLayout* panelLayout) {
    m_levelRow = new QWidget(panel);
    auto* levelLayout = new QHBoxLayout(m_levelRow);
    levelLayout->setContentsMargins(0, 0, 0, 0);
    levelLayout->addWidget(caption(QStringLiteral("Nível do Efeito:"), m_levelRow));
    m_level = new QSlider(Qt::Horizontal, m_levelRow);
    m_level->setObjectName(QStringLiteral("NivelEfeitoSlider"));
    // The range matches aplicar's brightness scale. At 0 no pixel turns black, because no
    // brightness is below zero. At 255 every pixel except pure white turns black, because 255·1000
    // is not below 255000.
    m_level->setRange(0, 255);
    m_level->setValue(m_threshold);
    levelLayout->addWidget(m_level, 1);
    m_levelValue = new QLabel(m_levelRow);
    m_levelValue->setMinimumWidth(32);
    // The label is shown only while the slider is held; see the connections to sliderPressed and
    // sliderReleased.
    m_levelValue->hide();
    levelLayout->addWidget(m_levelValue);
    panelLayout->addWidget(m_levelRow);
}

void ImageEditorPage::buildTransparentRow(QWidget* panel, QVBoxLayout* panelLayout) {
    m_transparentRow = new QWidget(panel);
    auto* transparentLayout = new QHBoxLayout(m_transparentRow);
    transparentLayout->setContentsMargins(0, 0, 0, 0);
    transparentLayout->addWidget(caption(QStringLiteral("Fundo Transparente:"), m_transparentRow));
    m_transparentSwitch = new QCheckBox(m_transparentRow);
    m_transparentSwitch->setObjectName(QStringLiteral("FundoTransparenteSwitch"));
    m_transparentSwitch->setChecked(true);
    transparentLayout->addWidget(m_transparentSwitch);
    transparentLayout->addStretch(1);
    panelLayout->addWidget(m_transparentRow);
}

void ImageEditorPage::connectControls() {
    // Back closes the page with no value, which abrir hands on as an empty optional.
    connect(m_back, &QToolButton::clicked, this, [this] { close(std::nullopt); });
    connect(m_confirm, &QToolButton::clicked, this, &ImageEditorPage::onConfirm);
    // Save returns the current result; refresh disables the button while a result is still being
    // computed.
    connect(m_save, &QToolButton::clicked, this, [this] { close(m_result); });
    connect(m_cropView, &CropView::cropped, this, &ImageEditorPage::onCropped);
    connect(m_effect, &QCheckBox::toggled, this, &ImageEditorPage::onEffectToggled);
    connect(m_backToCrop, &QPushButton::clicked, this, &ImageEditorPage::backToCrop);
    // valueChanged also fires for keyboard steps. The label text is updated even while it is
    // hidden, and every change restarts the preview timer.
    connect(m_level, &QSlider::valueChanged, this, [this](int value) {
        m_threshold = value;
        m_levelValue->setText(QString::number(value));
        applyThresholdRealTime();
    });
    connect(m_level, &QSlider::sliderPressed, m_levelValue, &QWidget::show);
    connect(m_level, &QSlider::sliderReleased, m_levelValue, &QWidget::hide);
    connect(m_transparentSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_transparent = on;
        applyThresholdRealTime();
    });
}

// Every visibility and enabled state is derived from the flags here, so each change of state ends
// with a call to refresh.
void ImageEditorPage::refresh() {
    m_area->setCurrentIndex(m_resultMode ? 1 : 0);
    m_confirm->setVisible(!m_resultMode);
    // Confirming needs a decodable picture; without one the crop view has nothing to cut either.
    m_confirm->setEnabled(m_decoded.has_value());
    m_save->setVisible(m_resultMode);
    m_save->setEnabled(!m_computingResult);
    m_backToCrop->setVisible(m_resultMode);
    m_levelRow->setVisible(m_effectOn);
    m_transparentRow->setVisible(m_effectOn);
    // The crop page's busy bar appears only on the crop page, since previews keep running while
    // the result is shown.
    m_cropBusy->setVisible(m_working && !m_resultMode);
    m_resultBusy->setVisible(m_computingResult);
    if (m_resultMode) {
        QPixmap pixmap;
        pixmap.loadFromData(m_result);
        // The size is 16 pixels short of the area on each side. Before the layout has sized the
        // area, this can be negative, and isValid then skips the scaling.
        const QSize room = m_area->size() - QSize(32, 32);
        // Fitted to the area, small cuts enlarged so they can be judged.
        if (!pixmap.isNull() && room.isValid())
            pixmap = pixmap.scaled(room, Qt::KeepAspectRatio,
                                   pixmap.width() < room.width() && pixmap.height() < room.height()
                                       ? Qt::FastTransformation // enlarged: crisp pixels
                                       : Qt::SmoothTransformation);
        m_resultView->setPixmap(pixmap);
    }
}

void ImageEditorPage::applyThresholdRealTime() {
    if (!m_decoded)
        return;              // the crop view keeps showing the bytes as received
    m_previewTimer->start(); // restarting collapses a burst of changes into one preview
}

void ImageEditorPage::computePreview() {
    // The number is taken even when the effect is off, so a worker still running from an earlier
    // request is ignored.
    const quint64 request = ++m_previewRequest;
    // Without the effect, the preview is just the received bytes, and no worker is needed.
    if (!m_effectOn) {
        m_preview = m_imageBytes;
        m_working = false;
        m_cropView->setImageBytes(m_preview);
        refresh();
        emit previewUpdated();
        return;
    }
    m_working = true;
    refresh();
    // The watcher is parented to the page, and its connection uses the page as context, so an
    // answer that arrives after the page is gone is never applied.
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request != m_previewRequest)
            return; // a newer preview was asked for meanwhile
        // The answer is PNG bytes of the whole picture at its original size, so the crop view
        // keeps the user's rectangle. Empty bytes from a failed encoding leave the view with no
        // picture.
        m_preview = watcher->result();
        m_working = false;
        m_cropView->setImageBytes(m_preview);
        refresh();
        emit previewUpdated();
    });
    // The worker gets the decoded picture, the threshold and the transparency as they were when
    // the timer fired.
    watcher->setFuture(QtConcurrent::run(thresholdPng, *m_decoded, m_threshold, m_transparent));
}

void ImageEditorPage::onEffectToggled(bool on) {
    m_effectOn = on;
    if (on) {
        applyThresholdRealTime();
    } else {
        // Turning the effect off cancels a pending preview, dismisses one in flight, and shows the
        // received bytes at once. The result mode is left as it is.
        m_previewTimer->stop();
        ++m_previewRequest; // a preview still being computed no longer counts
        m_preview = m_imageBytes;
        m_working = false;
        m_cropView->setImageBytes(m_preview);
        emit previewUpdated();
    }
    refresh();
}

void ImageEditorPage::onConfirm() {
    // crop emits cropped directly, so onCropped runs before this call returns.
    if (!m_resultMode)
        m_cropView->crop();
}

void ImageEditorPage::onCropped(const QByteArray& png) {
    // The cut comes from the picture the crop view shows, which with the effect on is already a
    // preview. The effect is applied to it again with the current settings.
    m_resultMode = true;
    m_computingResult = true;
    const quint64 request = ++m_resultRequest;
    refresh();
    // The settings are copied by value, so the worker never reads members that change while it
    // runs.
    const bool effect = m_effectOn;
    const int limiar = m_threshold;
    const bool transparente = m_transparent;
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request != m_resultRequest)
            return;
        m_result = watcher->result();
        m_computingResult = false;
        refresh();
        emit resultUpdated();
    });
    // When the effect is off, the cut is returned unchanged. When the cut cannot be decoded,
    // xilogravuraPng gives empty bytes and the cut is kept instead.
    watcher->setFuture(QtConcurrent::run([png, effect, limiar, transparente] {
        if (!effect)
            return png;
        const QByteArray out = efeito_cordel::xilogravuraPng(png, limiar, transparente);
        return out.isEmpty() ? png : out;
    }));
}

void ImageEditorPage::backToCrop() {
    // The crop view keeps its preview and its rectangle, so the user can adjust the cut and
    // confirm again.
    ++m_resultRequest; // a result still being computed is dropped
    m_resultMode = false;
    m_computingResult = false;
    // The result is reset to the received bytes; the save button is hidden in crop mode.
    m_result = m_imageBytes;
    refresh();
}

void ImageEditorPage::close(std::optional<QByteArray> value) {
    // The page closes at most once, so a second click on Back or Save changes nothing.
    if (m_closed)
        return;
    m_closed = true;
    m_previewTimer->stop();
    // The value is stored before closed is emitted, so abrir can read it when it resumes.
    m_value = std::move(value);
    emit closed();
}

QCoro::Task<std::optional<QByteArray>>
ImageEditorPage::abrir(ScreenStack& screens, QByteArray imageBytes, QString title) {
    // The page has no parent until the stack takes it; the QPointer tells abrir whether the page
    // still exists after the wait.
    QPointer<ImageEditorPage> page = new ImageEditorPage(std::move(imageBytes), std::move(title));
    QPointer<ScreenStack> stack(&screens);
    // Ends once, whether the studio closes or goes away first (as the dialog wait does).
    auto* wait = new detail::DialogWait;
    // Both closed and destroyed can fire for one page. The shared flag lets only the first one
    // emit ended, which the single co_await expects.
    auto ended = std::make_shared<bool>(false);
    const auto end = [wait, ended] {
        if (*ended)
            return;
        *ended = true;
        emit wait->ended();
    };
    // The wait object is the context for both connections, so neither can reach it once it has
    // been deleted.
    QObject::connect(page, &ImageEditorPage::closed, wait, end);
    QObject::connect(page, &QObject::destroyed, wait, end);
    screens.push(page);
    co_await qCoro(wait, &detail::DialogWait::ended);
    wait->deleteLater();
    // A page destroyed before it closed gives no value.
    if (!page)
        co_return std::nullopt;
    std::optional<QByteArray> value = page->value();
    // The page is popped only while it is still the top screen, so a screen pushed above it is
    // left alone.
    if (stack && stack->top() == page)
        stack->pop();
    co_return value;
}

} // namespace trovaleza
