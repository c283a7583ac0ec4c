/*
 * Provides the editor's bottom sheets and pickers. A base sheet docks to the bottom of its
 * parent's window and can be resized by dragging its header. Three pickers build on it, for
 * templates, frames and row kinds, alongside a style-copy confirmation and a factory for new
 * flexible-cover rows. Each picker fills a vertical layout with tappable rows or items; a click
 * stores the choice in m_chosen and accepts, so the caller can read it afterwards. Sheet geometry
 * is set in showEvent and on each drag move through place(), which keeps the sheet within the host
 * window, while the frame picker lays out its items in a private height-for-width grid inside a
 * scroll area.
 */
#include "presentation/dialogs/editor/pickers.h"

#include "data/models/capa_bloco_model.h"
#include "data/services/border_frames_service.h"
#include "presentation/dialogs/editor/editor_dialog_parts.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/page_views/picture_resolver.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace trovaleza::editor_dialogs {

namespace {

// With the HLine shape, the stylesheet colour is the colour of the drawn line.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #D7CCC8;"));
    return line;
}

// One list row of a sheet: an icon and a text, the whole row tappable.
class SheetRow : public QAbstractButton {
public:
    // WA_Hover makes Qt repaint the row when the mouse enters or leaves it, so the hover shade in
    // paintEvent appears and disappears.
    SheetRow(const QIcon& icon, const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setIcon(icon);
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(48);
        setAttribute(Qt::WA_Hover);
    }
    // The extra 80 covers the 56-pixel icon inset and the 16-pixel right margin used in
    // paintEvent, with 8 to spare. A text 200 wide gives a 280 by 48 hint.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 80, 48}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            p.fillRect(rect(), QColor(0, 0, 0, 14));
        // A 24-pixel icon 16 from the left edge, centred vertically: in a 48-high row its top sits
        // at 12.
        icon().paint(&p, QRect(16, (height() - 24) / 2, 24, 24));
        p.setPen(theme::scheme().onSurface);
        p.drawText(rect().adjusted(56, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// One item of the frame grid: the frame picture (or the "none" mark) above its caption.
class BorderItem : public QAbstractButton {
public:
    // A null picture marks the "none" item; paintEvent draws the block icon in its place.
    BorderItem(QImage picture, const QString& caption, bool current, QWidget* parent)
        : QAbstractButton(parent), m_picture(std::move(picture)), m_current(current) {
        setText(caption);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(caption);
    }
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override { return {140, 200}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The box is inset by half the pen width so the whole stroke stays inside the widget. For
        // a 140 by 200 item with the 2.5 pen, the box runs from 1.25 to 138.75 horizontally.
        const double pen = m_current ? 2.5 : 1.0;
        const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        p.setPen(QPen(m_current ? kBrown : palette::kLightGrey, pen));
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 8, 8);
        // The caption is a 24-high strip whose top sits 28 above the box bottom. The art area is
        // inset by 10 on the sides and top and by 34 at the bottom, leaving room for the caption.
        const QRectF caption(box.left(), box.bottom() - 28, box.width(), 24);
        const QRectF art = box.adjusted(10, 10, -10, -34);
        if (m_picture.isNull()) {
            lineIcon(QStringLiteral("block"), palette::kGrey, 48)
                .paint(&p, QRectF(art.center() - QPointF(24, 24), QSizeF(48, 48)).toRect());
        } else {
            p.drawImage(pageviews::containRect(m_picture.size(), art), m_picture);
        }
        QFont f = font();
        // The current item's caption is bold and dark brown; the others are regular and dark grey.
        f.setBold(m_current);
        p.setFont(f);
        p.setPen(m_current ? kDarkBrown : palette::kDarkGrey);
        p.drawText(caption, Qt::AlignCenter, text());
    }

private:
    QImage m_picture;
    bool m_current;
};

// The frame grid: 3 columns, 12 apart, each item 0.7 as wide as it is high; as tall as its
// rows at the width it is given (the scroll area asks through height-for-width).
class BorderGrid : public QWidget {
public:
    static constexpr int kColumns = 3;
    static constexpr int kGap = 12;
    static constexpr QMargins kMargins{16, 8, 16, 8};
    static constexpr double kAspect = 0.7;

    explicit BorderGrid(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Items are only reparented and stored here; they get their geometry in resizeEvent.
    // updateGeometry makes the layout ask for the height again.
    void add(QWidget* item) {
        item->setParent(this);
        m_items << item;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rows are counted rounding up: 7 items give (7 + 2) / 3 = 3 rows. An empty grid is only
        // as tall as its top and bottom margins.
        const int rows = int((m_items.size() + kColumns - 1) / kColumns);
        if (rows == 0)
            return kMargins.top() + kMargins.bottom();
        // At width 480: a cell is (480 - 32 - 24) / 3 = 141 wide and lround(141 / 0.7) = 201 high.
        // Three rows then need 16 + 603 + 24 = 643.
        return kMargins.top() + kMargins.bottom() + rows * cellHeight(width) + (rows - 1) * kGap;
    }
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }
    QSize minimumSizeHint() const override { return {kColumns * 40, 0}; }

protected:
    // Item k goes to column k % 3 and row k / 3. At width 480, item 4 lands at x = 16 + 153 = 169
    // and y = 8 + 213 = 221.
    void resizeEvent(QResizeEvent*) override {
        const int w = cellWidth(width());
        const int h = cellHeight(width());
        for (int k = 0; k < m_items.size(); ++k)
            m_items[k]->setGeometry(kMargins.left() + (k % kColumns) * (w + kGap),
                                    kMargins.top() + (k / kColumns) * (h + kGap), w, h);
    }

private:
    static int cellWidth(int width) {
        const int inner = width - kMargins.left() - kMargins.right() - (kColumns - 1) * kGap;
        // The floor of 1 keeps cells from getting a zero or negative width when the grid is
        // narrower than its margins and gaps.
        return std::max(1, inner / kColumns);
    }
    static int cellHeight(int width) { return int(std::lround(cellWidth(width) / kAspect)); }

    QList<QWidget*> m_items;
};

} // namespace

// An empty heightShare leaves m_share unset, so the first show sizes the sheet from its size hint.
BottomSheet::BottomSheet(const QString& title, QWidget* parent, std::optional<double> heightShare)
    : TrovalezaDialog(parent, OutsideClick::closes), m_share(heightShare) {
    setWindowTitle(title);
    setWindowFlag(Qt::FramelessWindowHint);
}

QWidget* BottomSheet::hostWindow() const {
    // Without a parent there is no host window, so place() and the drag handling do nothing.
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void BottomSheet::setDraggable(double minShare, double maxShare, QWidget* header) {
    m_minShare = minShare;
    m_maxShare = maxShare;
    m_header = header;
}

// The width is capped at 720 and centred horizontally, the height is capped at the window's
// height, and the bottom edge meets the window's bottom. Global coordinates are used because the
// dialog is its own window. For an 800-high, 1000-wide window and height 480, the sheet is 720
// wide, 140 in from the window's left and 320 down from its top.
void BottomSheet::place(int height) {
    QWidget* window = hostWindow();
    if (!window)
        return;
    const int width = std::min(720, window->width());
    height = std::min(height, window->height());
    const QPoint origin = window->mapToGlobal(QPoint((window->width() - width) / 2, 0));
    setGeometry(origin.x(), origin.y() + window->height() - height, width, height);
}

void BottomSheet::showEvent(QShowEvent* event) {
    TrovalezaDialog::showEvent(event);
    QWidget* window = hostWindow();
    if (!window)
        return;
    // Runs on every show, so the sheet is placed against the window's current size. A share of 0.6
    // in an 800-high window gives 480.
    place(m_share ? int(std::lround(window->height() * *m_share)) : sizeHint().height());
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
    // A drag starts only after setDraggable has set a header, only with the left button, and only
    // at or above the header's bottom edge. The header's geometry is in its parent's coordinates,
    // which match the event's when the header is a direct child of the sheet. The start position
    // and height are recorded, and the event is accepted so the base class does not handle it.
    if (m_header && event->button() == Qt::LeftButton &&
        event->position().y() <= m_header->geometry().bottom()) {
        m_dragStartY = event->globalPosition().y();
        m_dragStartHeight = height();
        event->accept();
        return;
    }
    TrovalezaDialog::mousePressEvent(event);
}

void BottomSheet::mouseMoveEvent(QMouseEvent* event) {
    QWidget* window = hostWindow();
    // Without a drag in progress, moves go to the base class unchanged.
    if (!m_dragStartY || !window) {
        TrovalezaDialog::mouseMoveEvent(event);
        return;
    }
    // Moving up makes the sheet taller. From 480 in an 800-high window, moving up 100 gives 580, a
    // share of 0.725. Moving up 300 gives 780, which is clamped to 0.8, so the sheet is 640 high.
    // m_share keeps the dragged share, so a later show reuses it.
    const double wanted = m_dragStartHeight - (event->globalPosition().y() - *m_dragStartY);
    const double share = std::clamp(wanted / window->height(), m_minShare, m_maxShare);
    m_share = share;
    place(int(std::lround(window->height() * share)));
    event->accept();
}

void BottomSheet::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release ends the drag; other releases go to the base class.
    if (m_dragStartY && event->button() == Qt::LeftButton) {
        m_dragStartY.reset();
        event->accept();
        return;
    }
    TrovalezaDialog::mouseReleaseEvent(event);
}

// No height share is passed, so the sheet is as tall as its content.
TemplatePickerSheet::TemplatePickerSheet(const QString& title,
                                         const QList<TemplateDefinition>& templates,
                                         const QString& currentId, QWidget* parent)
    : BottomSheet(title, parent) {
    setObjectName(QStringLiteral("TemplatePickerSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 12);
    outer->setSpacing(6);
    auto* heading = plainLabel(title, this);
    QFont f = heading->font();
    f.setPointSizeF(16);
    f.setBold(true);
    heading->setFont(f);
    heading->setContentsMargins(16, 0, 16, 0);
    outer->addWidget(heading);
    outer->addWidget(divider(this));
    for (const TemplateDefinition& t : templates) {
        // The current template is found by id equality. The id and the current flag are also set
        // as dynamic properties on the row.
        const bool current = t.id() == currentId;
        auto* row =
            new SheetRow(current ? lineIcon(QStringLiteral("check_circle"), kBrown)
                                 : lineIcon(QStringLiteral("circle"), palette::kGrey),
                         t.nome(), this);
        row->setProperty("templateId", t.id());
        row->setProperty("current", current);
        // The id is captured by value, so each row's click reports its own template.
        connect(row, &QAbstractButton::clicked, this, [this, id = t.id()] {
            m_chosen = id;
            accept();
        });
        outer->addWidget(row);
        m_rows << row;
    }
    // The stretch keeps the rows at the top when the sheet is taller than its content.
    outer->addStretch(1);
}

// Index 0 is "Nenhuma", and index k names frames[k - 1]. When no number can be extracted from the
// path, the index itself is used, so k = 3 gives "Borda 3".
QString BorderPickerSheet::caption(const QStringList& frames, int k) {
    if (k == 0)
        return QStringLiteral("Nenhuma");
    const std::optional<qint64> n = BorderFramesService::extractNumber(frames.at(k - 1));
    return QStringLiteral("Borda %1").arg(n ? *n : qint64(k));
}

BorderPickerSheet::BorderPickerSheet(const QStringList& frames,
                                     const std::optional<QString>& current,
                                     const AssetBundle& assets, QWidget* parent)
    : BottomSheet(kTitle, parent, 0.6) {
    setObjectName(QStringLiteral("BorderPickerSheet"));
    setStyleSheet(QStringLiteral("#BorderPickerSheet { background: %1; }").arg(palette::kBeige.name()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 12);
    outer->setSpacing(6);
    // The grip: the sheet's top part drags it up or down.
    auto* grip = new QFrame(this);
    grip->setObjectName(QStringLiteral("SheetGrip"));
    grip->setFixedSize(40, 4);
    grip->setCursor(Qt::SizeVerCursor);
    grip->setStyleSheet(QStringLiteral("#SheetGrip { background: #BCAAA4; border-radius: 2px; }"));
    outer->addWidget(grip, 0, Qt::AlignHCenter);
    auto* heading = plainLabel(kTitle, this);
    QFont f = heading->font();
    f.setPointSizeF(16);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setCursor(Qt::SizeVerCursor);
    outer->addWidget(heading);
    outer->addWidget(divider(this));
    // Presses on the grip or the heading (anything down to the heading's bottom) start a drag,
    // which keeps the height between 0.4 and 0.8 of the window's.
    setDraggable(0.4, 0.8, heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* grid = new BorderGrid(scroll);
    grid->setObjectName(QStringLiteral("BorderGrid"));
    grid->setStyleSheet(QStringLiteral("#BorderGrid { background: %1; }").arg(palette::kBeige.name()));
    // The loop runs frames.size() + 1 times, with index 0 as "none", so item k maps to frames[k -
    // 1], the same mapping caption() uses.
    for (int k = 0; k <= frames.size(); ++k) {
        const std::optional<QString> path =
            k == 0 ? std::nullopt : std::optional<QString>(frames.at(k - 1));
        // "None" is current when current has no value; otherwise the optional path is compared
        // with current.
        const bool isCurrent = k == 0 ? !current.has_value() : current == path;
        QImage picture =
            k == 0 ? QImage() : pageviews::loadBorder(assets, true, path, std::nullopt);
        if (!picture.isNull())
            picture = picture.scaled(300, 420, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        auto* item = new BorderItem(std::move(picture), caption(frames, k), isCurrent, grid);
        item->setProperty("current", isCurrent);
        // For item 0, path is nullopt, so choosing "Nenhuma" leaves chosen() empty.
        connect(item, &QAbstractButton::clicked, this, [this, path] {
            m_chosen = path;
            accept();
        });
        grid->add(item);
        m_items << item;
    }
    // The grid is handed to the scroll area only after all items are added. widgetResizable lets
    // the scroll area size the grid to the viewport's width.
    scroll->setWidget(grid);
    outer->addWidget(scroll, 1);
}

// Any value other than the four known words is returned as given.
QString AplicarEstiloDialog::alignmentLabel(const QString& textAlign) {
    if (textAlign == QLatin1String("left"))
        return QStringLiteral("À Esquerda");
    if (textAlign == QLatin1String("center"))
        return QStringLiteral("Centralizado");
    if (textAlign == QLatin1String("right"))
        return QStringLiteral("À Direita");
    if (textAlign == QLatin1String("justify"))
        return QStringLiteral("Justificado");
    return textAlign;
}

// A click outside closes this dialog. m_lines holds the question first and then the three style
// lines.
AplicarEstiloDialog::AplicarEstiloDialog(qint64 numeroPagina, int count, double fontSize,
                                         const QString& textAlign, bool bold, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes) {
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("AplicarEstiloDialog"));
    setMinimumWidth(460);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    outer->addWidget(headingRow(lineIcon(QStringLiteral("copy"), kBrown), kTitle, this));
    m_lines << QStringLiteral("Deseja aplicar a formatação da Página %1 em todas as %2 páginas "
                              "do miolo?")
                   .arg(numeroPagina)
                   .arg(count);
    auto* question = plainLabel(m_lines.first(), this);
    question->setMaximumWidth(420);
    outer->addWidget(question);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("EstiloBox"));
    box->setStyleSheet(QStringLiteral("#EstiloBox { border: 1px solid #D7CCC8; border-radius: 6px;"
                                      " background: #FBF8F5; }"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 10, 12, 10);
    // The font size is truncated toward zero, so 12.9 is shown as "12 pt".
    m_lines << QStringLiteral("• Tamanho da Fonte: %1 pt").arg(qint64(std::trunc(fontSize)))
            << QStringLiteral("• Alinhamento: ") + alignmentLabel(textAlign)
            << QStringLiteral("• Negrito: ") +
                   (bold ? QStringLiteral("Sim") : QStringLiteral("Não"));
    for (int i = 1; i < m_lines.size(); ++i)
        boxLayout->addWidget(plainLabel(m_lines.at(i), box));
    outer->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = textButton(QStringLiteral("Cancelar"), this);
    auto* apply = filledButton(QStringLiteral("Aplicar a Todas"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
}

// Built once on first call. Its order is the order of the rows in the add-row sheet.
const QList<TipoLinha>& AddRowSheet::tipos() {
    static const QList<TipoLinha> list = {TipoLinha::texto,        TipoLinha::imagem,
                                          TipoLinha::textoImagem,  TipoLinha::imagemTexto,
                                          TipoLinha::imagemImagem, TipoLinha::textoTexto};
    return list;
}

// The trailing empty return is reached only for a value outside the enumeration.
QString AddRowSheet::label(TipoLinha tipo) {
    switch (tipo) {
    case TipoLinha::texto:
        return QStringLiteral("Linha de Texto (Largura Total)");
    case TipoLinha::imagem:
        return QStringLiteral("Linha de Imagem / Xilogravura (Largura Total)");
    case TipoLinha::textoImagem:
        return QStringLiteral("Dividida: [ Texto | Imagem ]");
    case TipoLinha::imagemTexto:
        return QStringLiteral("Dividida: [ Imagem | Texto ]");
    case TipoLinha::imagemImagem:
        return QStringLiteral("Dividida: [ Imagem | Imagem ] (Logos / Apoios)");
    case TipoLinha::textoTexto:
        return QStringLiteral("Dividida: [ Texto | Texto ] (2 Colunas de Texto)");
    }
    return {};
}

// No height share is passed, so the sheet is as tall as its rows.
AddRowSheet::AddRowSheet(QWidget* parent) : BottomSheet(kTitle, parent) {
    setObjectName(QStringLiteral("AddRowSheet"));
    setStyleSheet(QStringLiteral("#AddRowSheet { border-top-left-radius: 16px; "
                                 "border-top-right-radius: 16px; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 12);
    outer->setSpacing(4);
    auto* heading = plainLabel(kTitle, this);
    QFont f = heading->font();
    f.setPointSizeF(14);
    f.setBold(true);
    heading->setFont(f);
    heading->setContentsMargins(16, 0, 16, 0);
    outer->addWidget(heading);
    outer->addWidget(divider(this));
    for (TipoLinha tipo : tipos()) {
        // The four divided kinds use the split icon; only the two full-width kinds get their own
        // icon.
        QString icon = QStringLiteral("split");
        if (tipo == TipoLinha::texto)
            icon = QStringLiteral("text");
        else if (tipo == TipoLinha::imagem)
            icon = QStringLiteral("image");
        auto* row = new SheetRow(lineIcon(icon, kBrown), label(tipo), this);
        connect(row, &QAbstractButton::clicked, this, [this, tipo] {
            m_chosen = tipo;
            accept();
        });
        outer->addWidget(row);
        m_entries << row;
    }
}

// A single block goes through simples and two blocks through dupla, with each text block created
// at size s. A value outside the enumeration yields nullptr.
CapaLinhaPtr novaLinhaFlexivel(TipoLinha tipo, double s) {
    switch (tipo) {
    case TipoLinha::texto:
        return CapaLinhaModel::simples(CapaBlocoModel::novoTexto(QStringLiteral("Novo Texto"), s));
    case TipoLinha::imagem:
        return CapaLinhaModel::simples(CapaBlocoModel::novaImagem(180));
    case TipoLinha::textoImagem:
        return CapaLinhaModel::dupla(CapaBlocoModel::novoTexto(QStringLiteral("Texto ao lado"), s),
                                     CapaBlocoModel::novaImagem(140));
    case TipoLinha::imagemTexto:
        return CapaLinhaModel::dupla(CapaBlocoModel::novaImagem(140),
                                     CapaBlocoModel::novoTexto(QStringLiteral("Texto ao lado"), s));
    case TipoLinha::imagemImagem:
        return CapaLinhaModel::dupla(CapaBlocoModel::novaImagem(100),
                                     CapaBlocoModel::novaImagem(100));
    case TipoLinha::textoTexto:
        return CapaLinhaModel::dupla(CapaBlocoModel::novoTexto(QStringLiteral("Coluna 1"), s),
                                     CapaBlocoModel::novoTexto(QStringLiteral("Coluna 2"), s));
    }
    return nullptr;
}

} // namespace trovaleza::editor_dialogs
