#include "presentation/icons.h"

#include "presentation/theme.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace trovaleza::icons {
namespace {

// 24 x 24 drawings; "C" stands for the colour.
const QHash<QString, QString>& drawings() {
    static const QHash<QString, QString> d = {
        {QStringLiteral("home"),
         QStringLiteral("<path d='M3 11.5 L12 3.5 L21 11.5 M5.5 9.5 V20.5 H10 V14.5 H14 V20.5 "
                        "H18.5 V9.5' fill='none' stroke='C' stroke-width='2' "
                        "stroke-linejoin='round' stroke-linecap='round'/>")},
        {QStringLiteral("folder"),
         QStringLiteral("<path d='M3 6 H9.5 L11.5 8 H21 V19 H3 Z' fill='none' stroke='C' "
                        "stroke-width='2' stroke-linejoin='round'/>")},
        {QStringLiteral("folder_open"),
         QStringLiteral("<path d='M3 19 V6 H9.5 L11.5 8 H19 V11 M3 19 L6 11 H22 L19 19 Z' "
                        "fill='none' stroke='C' stroke-width='2' stroke-linejoin='round'/>")},
        {QStringLiteral("edit"),
         QStringLiteral("<path d='M4 20 L5 15.5 L15.5 5 L19 8.5 L8.5 19 Z M13.5 7 L17 10.5' "
                        "fill='none' stroke='C' stroke-width='2' stroke-linejoin='round'/>")},
        {QStringLiteral("settings"),
         QStringLiteral("<circle cx='12' cy='12' r='8' fill='none' stroke='C' stroke-width='3.2' "
                        "stroke-dasharray='3.14 3.14'/><circle cx='12' cy='12' r='5.6' "
                        "fill='none' stroke='C' stroke-width='2'/><circle cx='12' cy='12' "
                        "r='2' fill='C'/>")},
        {QStringLiteral("info"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='2'/>"
                        "<path d='M12 11 V17' stroke='C' stroke-width='2.2' "
                        "stroke-linecap='round'/><circle cx='12' cy='7.5' r='1.3' fill='C'/>")},
        {QStringLiteral("add_circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='2'/>"
                        "<path d='M12 7.5 V16.5 M7.5 12 H16.5' stroke='C' stroke-width='2' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("remove_circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='2'/>"
                        "<path d='M7.5 12 H16.5' stroke='C' stroke-width='2' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("history"),
         QStringLiteral("<path d='M4.5 12 A7.5 7.5 0 1 0 7 6.4' fill='none' stroke='C' "
                        "stroke-width='2' stroke-linecap='round'/><path d='M3.5 5 L7.3 6.2 "
                        "L6.6 2.6' fill='none' stroke='C' stroke-width='2' "
                        "stroke-linejoin='round' stroke-linecap='round'/><path d='M12 8 V12.5 "
                        "L15 14.5' fill='none' stroke='C' stroke-width='2' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("book"),
         QStringLiteral("<path d='M3 5.5 Q7.5 3.5 12 6 Q16.5 3.5 21 5.5 V19 Q16.5 17 12 19.5 "
                        "Q7.5 17 3 19 Z M12 6 V19.5' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("chevron_right"),
         QStringLiteral("<path d='M9 5.5 L15.5 12 L9 18.5' fill='none' stroke='C' "
                        "stroke-width='2' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("error"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='2'/>"
                        "<path d='M12 7 V13' stroke='C' stroke-width='2.2' "
                        "stroke-linecap='round'/><circle cx='12' cy='16.5' r='1.3' fill='C'/>")},
        {QStringLiteral("gamepad"),
         QStringLiteral("<path d='M7 7 H17 A5 5 0 0 1 21.5 14 L20.5 17 A2 2 0 0 1 17 17.5 "
                        "L15 15 H9 L7 17.5 A2 2 0 0 1 3.5 17 L2.5 14 A5 5 0 0 1 7 7 Z' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/>"
                        "<path d='M7.5 9.5 V13.5 M5.5 11.5 H9.5' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/><circle cx='15.5' cy='10.5' r='1.1' "
                        "fill='C'/><circle cx='17.5' cy='12.5' r='1.1' fill='C'/>")},
    };
    return d;
}

// Draws the SVG crisp at every size it is asked for.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(QByteArray svg) : m_svg(std::move(svg)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QSvgRenderer renderer(m_svg);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.38);
        renderer.render(painter, rect);
        painter->setOpacity(1.0);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new SvgIconEngine(m_svg); }

private:
    QByteArray m_svg;
};

} // namespace

QIcon get(const QString& name, const QColor& color) {
    const auto it = drawings().constFind(name);
    if (it == drawings().constEnd())
        return QIcon();
    const QColor c = color.isValid() ? color : theme::scheme().onSurfaceVariant;
    QString body = *it;
    body.replace(QStringLiteral("'C'"), QStringLiteral("'%1'").arg(c.name()));
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='24' "
                                       "height='24' viewBox='0 0 24 24'>%1</svg>")
                            .arg(body);
    return QIcon(new SvgIconEngine(svg.toUtf8()));
}

} // namespace trovaleza::icons
