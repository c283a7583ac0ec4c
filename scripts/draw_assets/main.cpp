// Draws the program's shipped pictures: the eleven border frames, the logos, the dashboard
// buttons and the background. Usage: draw_assets <assets folder>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// A quarter of an A4 sheet (297.635 x 420.945 points) at 288 dpi.
constexpr int W = 1191;
constexpr int H = 1684;

const QColor ink(28, 24, 22);
const QColor red(150, 32, 30);
const QColor ochre(196, 136, 40);
const QColor beige(244, 232, 208);

QString g_assets;

QImage transparentImage(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

void save(const QImage& img, const QString& name) {
    const QString path = g_assets + QStringLiteral("/images/") + name;
    QDir().mkpath(QFileInfo(path).path());
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "falha ao gravar %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(path));
}

QRectF insetRect(double inset) { return QRectF(inset, inset, W - 2 * inset, H - 2 * inset); }

void rule(QPainter& p, double inset, double width, const QColor& color = ink) {
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(insetRect(inset));
}

// Calls `motif` at evenly spaced points along each side of `r`, with the painter translated
// there and rotated so that +x runs along the side (clockwise) and +y points into the page.
void alongRect(QPainter& p, const QRectF& r, double step, const std::function<void(int)>& motif) {
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    int index = 0;
    for (int side = 0; side < 4; ++side) {
        const QPointF a = corners[side];
        const QPointF b = corners[(side + 1) % 4];
        const double length = QLineF(a, b).length();
        const int n = qMax(1, qRound(length / step));
        const double s = length / n;
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.5) * s / length;
            p.save();
            p.translate(a + (b - a) * t);
            p.rotate(side * 90.0);
            motif(index++);
            p.restore();
        }
    }
}

void atCorners(QPainter& p, double inset, const std::function<void()>& motif) {
    const QRectF r = insetRect(inset);
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(corners[i]);
        p.rotate(i * 90.0);
        motif();
        p.restore();
    }
}

QPainterPath star(double outer, double inner, int points = 5) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2) ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / points;
        const QPointF pt(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath diamond(double w, double h) {
    QPainterPath path;
    path.moveTo(-w / 2, 0);
    path.lineTo(0, -h / 2);
    path.lineTo(w / 2, 0);
    path.lineTo(0, h / 2);
    path.closeSubpath();
    return path;
}

void fill(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
}

// 1: thick and thin rules with square corner blocks.
QImage frameDoubleRule() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    rule(p, 52, 18);
    rule(p, 84, 5);
    atCorners(p, 68, [&] {
        fill(p, ink);
        p.drawRect(QRectF(-30, -30, 60, 60));
        fill(p, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawRect(QRectF(-14, -14, 28, 28));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    });
    return img;
}

// 2: a string of beads between two fine rules.
QImage frameBeads() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    rule(p, 40, 4);
    rule(p, 110, 4);
    fill(p, ink);
    alongRect(p, insetRect(75), 40, [&](int i) {
        const double r = (i % 2) ? 9 : 15;
        p.drawEllipse(QPointF(0, 0), r, r);
    });
    atCorners(p, 75, [&] {
        fill(p, ink);
        p.drawEllipse(QPointF(0, 0), 32, 32);
        fill(p, ochre);
        p.drawEllipse(QPointF(0, 0), 16, 16);
    });
    return img;
}

// 3: saw teeth filling the band between two rules.
QImage frameSawtooth() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    rule(p, 45, 8);
    rule(p, 108, 8);
    fill(p, ink);
    alongRect(p, insetRect(45), 42, [&](int) {
        QPainterPath tooth;
        tooth.moveTo(-21, 0);
        tooth.lineTo(0, 63);
        tooth.lineTo(21, 0);
        tooth.closeSubpath();
        p.drawPath(tooth);
    });
    return img;
}

// 4: a chain of diamonds with dots, red centres.
QImage frameDiamonds() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    rule(p, 38, 6);
    rule(p, 112, 6);
    alongRect(p, insetRect(75), 62, [&](int) {
        fill(p, ink);
        p.drawPath(diamond(50, 56));
        fill(p, red);
        p.drawPath(diamond(20, 24));
        fill(p, ink);
        p.drawEllipse(QPointF(31, 0), 5, 5);
    });
    return img;
}

// 5: a checkerboard band three squares deep.
QImage frameChecker() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    const int cell = 22;
    const int start = 44;
    const QRect inner = insetRect(start + 3 * cell).toRect();
    fill(p, ink);
    for (int y = start; y + cell <= H - start; y += cell)
        for (int x = start; x + cell <= W - start; x += cell) {
            const QRect square(x, y, cell, cell);
            if (inner.contains(square.center()))
                continue;
            if (((x - start) / cell + (y - start) / cell) % 2 == 0)
                p.drawRect(square);
        }
    p.setRenderHint(QPainter::Antialiasing);
    rule(p, start - 6, 4);
    rule(p, start + 3 * cell + 8, 4);
    return img;
}

// 6: two interlaced waves between rules.
QImage frameWaves() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    rule(p, 42, 5);
    rule(p, 108, 5);
    p.setBrush(Qt::NoBrush);
    alongRect(p, insetRect(75), 56, [&](int) {
        for (int phase = 0; phase < 2; ++phase) {
            QPainterPath wave;
            const double sign = phase ? -1 : 1;
            wave.moveTo(-28, 0);
            wave.cubicTo(-14, sign * -22, 14, sign * 22, 28, 0);
            p.setPen(QPen(phase ? red : ink, 7, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(wave);
        }
    });
    return img;
}

// 7: stars of the backlands along the band, big stars in the corners.
QImage frameStars() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    rule(p, 36, 10);
    rule(p, 114, 3);
    alongRect(p, insetRect(75), 72, [&](int i) {
        fill(p, (i % 3 == 0) ? red : ink);
        p.drawPath(star(22, 9));
    });
    atCorners(p, 75, [&] {
        fill(p, beige);
        p.drawEllipse(QPointF(0, 0), 46, 46);
        fill(p, ink);
        p.drawPath(star(44, 18));
    });
    return img;
}

// 8: a twisted rope of slanted strokes.
QImage frameRope() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    rule(p, 48, 6);
    rule(p, 102, 6);
    alongRect(p, insetRect(75), 20, [&](int) {
        p.setPen(QPen(ink, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(-10, -18), QPointF(10, 18));
    });
    atCorners(p, 75, [&] {
        fill(p, ink);
        p.drawRect(QRectF(-36, -36, 72, 72));
        fill(p, ochre);
        p.drawPath(diamond(48, 48));
    });
    return img;
}

// 9: sun rays cut inwards from a heavy outer rule, fans of rays in the corners.
QImage frameRays() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    rule(p, 46, 22);
    fill(p, ink);
    alongRect(p, insetRect(56), 30, [&](int i) {
        const double depth = (i % 2) ? 34 : 62;
        QPainterPath ray;
        ray.moveTo(-11, 0);
        ray.lineTo(0, depth);
        ray.lineTo(11, 0);
        ray.closeSubpath();
        p.drawPath(ray);
    });
    atCorners(p, 56, [&] {
        fill(p, red);
        p.drawPie(QRectF(-110, -110, 220, 220), -90 * 16, 90 * 16);
        fill(p, ink);
        for (int k = 0; k < 7; ++k) {
            p.save();
            p.rotate(k * 15.0);
            p.drawRect(QRectF(0, -3, 100, 6));
            p.restore();
        }
    });
    return img;
}

// 10: little flowers and leaves, rosettes in the corners.
QImage frameFlowers() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    rule(p, 40, 5);
    rule(p, 50, 2);
    rule(p, 110, 5);
    const auto flower = [&](double petal, const QColor& centre) {
        fill(p, ink);
        for (int k = 0; k < 5; ++k) {
            p.save();
            p.rotate(k * 72.0);
            p.drawEllipse(QRectF(-petal * 0.35, -petal, petal * 0.7, petal));
            p.restore();
        }
        fill(p, centre);
        p.drawEllipse(QPointF(0, 0), petal * 0.3, petal * 0.3);
    };
    alongRect(p, insetRect(80), 64, [&](int i) {
        if (i % 2) {
            fill(p, ink);
            p.drawEllipse(QRectF(-20, -7, 40, 14));
        } else {
            flower(22, ochre);
        }
    });
    atCorners(p, 80, [&] {
        fill(p, beige);
        p.drawEllipse(QPointF(0, 0), 44, 44);
        flower(40, red);
    });
    return img;
}

// 11: a hand-cut woodblock edge: a heavy rule with chisel notches and gouge marks.
QImage frameWoodcut() {
    QImage img = transparentImage(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator rng(11);
    fill(p, ink);
    QPainterPath band;
    band.addRect(insetRect(34));
    band.addRect(insetRect(96));
    band.setFillRule(Qt::OddEvenFill);
    p.drawPath(band);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    alongRect(p, insetRect(65), 26, [&](int) {
        const double len = 10 + rng.bounded(26);
        const double tilt = -25 + rng.bounded(50);
        const double off = -12 + rng.bounded(24);
        p.save();
        p.translate(0, off);
        p.rotate(tilt);
        p.drawEllipse(QRectF(-len / 2, -3, len, 6));
        p.restore();
    });
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Ragged inner edge, as left by the gouge.
    alongRect(p, insetRect(96), 18, [&](int) {
        fill(p, ink);
        const double depth = 4 + rng.bounded(14);
        QPainterPath chip;
        chip.moveTo(-9, 0);
        chip.lineTo(-2 + rng.bounded(4), depth);
        chip.lineTo(9, 0);
        chip.closeSubpath();
        p.drawPath(chip);
    });
    atCorners(p, 65, [&] {
        fill(p, beige);
        p.drawEllipse(QPointF(0, 0), 30, 30);
        fill(p, red);
        p.drawPath(star(26, 11, 4));
    });
    return img;
}

QString loadFamily(const QString& file) {
    const int id = QFontDatabase::addApplicationFont(g_assets + QStringLiteral("/fonts/") + file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        std::fprintf(stderr, "fonte ausente: %s\n", qPrintable(file));
        std::exit(1);
    }
    return families.first();
}

// A woodcut emblem: a sun over a folded booklet (or the sun alone).
void emblem(QPainter& p, QPointF centre, double size, bool withBooklet = true) {
    p.save();
    p.translate(centre);
    p.scale(size / 200.0, size / 200.0);
    fill(p, ochre);
    p.drawEllipse(QPointF(0, -30), 46, 46);
    fill(p, ink);
    for (int k = 0; k < 12; ++k) {
        p.save();
        p.translate(0, -30);
        p.rotate(k * 30.0);
        QPainterPath ray;
        ray.moveTo(-7, -56);
        ray.lineTo(0, -88);
        ray.lineTo(7, -56);
        ray.closeSubpath();
        p.drawPath(ray);
        p.restore();
    }
    if (!withBooklet) {
        p.restore();
        return;
    }
    QPainterPath book;
    book.moveTo(-96, 30);
    book.lineTo(0, 50);
    book.lineTo(96, 30);
    book.lineTo(96, 96);
    book.lineTo(0, 116);
    book.lineTo(-96, 96);
    book.closeSubpath();
    p.drawPath(book);
    p.setPen(QPen(beige, 5));
    p.drawLine(QPointF(0, 52), QPointF(0, 112));
    for (int k = 0; k < 3; ++k) {
        p.drawLine(QPointF(-78, 50 + k * 16), QPointF(-18, 62 + k * 16));
        p.drawLine(QPointF(18, 62 + k * 16), QPointF(78, 50 + k * 16));
    }
    p.restore();
}

void drawLogos(const QString& titleFamily) {
    {
        QImage img = transparentImage(1200, 900);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        emblem(p, QPointF(600, 300), 420);
        QFont f(titleFamily, 150);
        f.setPixelSize(170);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRectF(0, 520, 1200, 220), Qt::AlignCenter, QStringLiteral("Trovaleza"));
        QFont sub(titleFamily);
        sub.setPixelSize(60);
        p.setFont(sub);
        p.setPen(red);
        p.drawText(QRectF(0, 740, 1200, 100), Qt::AlignCenter, QStringLiteral("Editor de Cordel"));
        save(img, QStringLiteral("logo_splash.png"));
    }
    {
        QImage img = transparentImage(1000, 280);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        emblem(p, QPointF(140, 150), 250);
        QFont f(titleFamily);
        f.setPixelSize(150);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRectF(280, 0, 720, 280), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Trovaleza"));
        save(img, QStringLiteral("logo-trovaleza-h.png"));
    }
}

void iconNew(QPainter& p) {
    fill(p, beige);
    p.drawRect(QRectF(-50, -64, 100, 128));
    p.setPen(QPen(QColor(255, 255, 255, 0), 0));
    fill(p, ink);
    p.drawRect(QRectF(-6, -34, 12, 68));
    p.drawRect(QRectF(-34, -6, 68, 12));
}

void iconLibrary(QPainter& p) {
    for (int k = 0; k < 3; ++k) {
        fill(p, k == 1 ? ochre : beige);
        p.drawRect(QRectF(-66 + k * 44, -60 + (k % 2) * 8, 38, 120 - (k % 2) * 8));
    }
}

void iconRecent(QPainter& p) {
    p.setPen(QPen(beige, 12));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 56, 56);
    p.setPen(QPen(beige, 12, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 0), QPointF(0, -34));
    p.drawLine(QPointF(0, 0), QPointF(26, 16));
}

void iconTemplates(QPainter& p) {
    fill(p, beige);
    for (int k = 0; k < 4; ++k)
        p.drawRect(QRectF(-62 + (k % 2) * 66, -62 + (k / 2) * 66, 58, 58));
}

void drawButtons(const QString& family) {
    struct Button {
        const char* file;
        const char* text;
        QColor color;
        void (*icon)(QPainter&);
    };
    const Button buttons[] = {
        {"btn-novo.png", "Novo Cordel", QColor(150, 32, 30), iconNew},
        {"btn-meus-cordeis.png", "Meus Cordéis", QColor(46, 82, 120), iconLibrary},
        {"btn-recentes.png", "Recentes", QColor(176, 112, 30), iconRecent},
        {"btn-modelos.png", "Modelos", QColor(52, 104, 64), iconTemplates},
    };
    for (const Button& b : buttons) {
        QImage img = transparentImage(640, 320);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QLinearGradient g(0, 0, 0, 320);
        g.setColorAt(0, b.color.lighter(115));
        g.setColorAt(1, b.color.darker(115));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(4, 4, 632, 312), 36, 36);
        p.setPen(QPen(QColor(255, 255, 255, 90), 4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(18, 18, 604, 284), 26, 26);
        p.save();
        p.translate(140, 160);
        p.setPen(Qt::NoPen);
        b.icon(p);
        p.restore();
        QFont f(family);
        f.setPixelSize(62);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(240, 40, 380, 240), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                   QString::fromUtf8(b.text));
        save(img, QString::fromUtf8(b.file));
    }
}

// A faint backlands landscape in woodcut strokes: sky hatching, sun, hills and cacti.
void drawBackground() {
    const int w = 1600, h = 1000;
    QImage img = transparentImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator rng(7);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    for (int y = 30; y < 520; y += 22) {
        double x = 0;
        while (x < w) {
            const double len = 60 + rng.bounded(180);
            p.drawLine(QPointF(x, y), QPointF(qMin<double>(w, x + len), y));
            x += len + 20 + rng.bounded(60);
        }
    }
    emblem(p, QPointF(1250, 300), 420, false);
    fill(p, ink);
    QPainterPath hills;
    hills.moveTo(0, 700);
    hills.cubicTo(300, 560, 600, 720, 900, 640);
    hills.cubicTo(1150, 580, 1400, 690, 1600, 620);
    hills.lineTo(1600, 1000);
    hills.lineTo(0, 1000);
    hills.closeSubpath();
    p.drawPath(hills);
    const auto cactus = [&](double x, double base, double height) {
        fill(p, ink);
        p.drawRoundedRect(QRectF(x - 18, base - height, 36, height), 18, 18);
        p.drawRoundedRect(QRectF(x - 70, base - height * 0.62, 28, height * 0.34), 14, 14);
        p.drawRect(QRectF(x - 56, base - height * 0.36, 40, 18));
        p.drawRoundedRect(QRectF(x + 42, base - height * 0.78, 28, height * 0.36), 14, 14);
        p.drawRect(QRectF(x + 16, base - height * 0.5, 40, 18));
    };
    cactus(260, 690, 260);
    cactus(720, 690, 200);
    cactus(1420, 660, 240);
    p.setPen(QPen(beige, 4, Qt::SolidLine, Qt::RoundCap));
    for (int y = 760; y < h; y += 26)
        for (double x = rng.bounded(80); x < w; x += 120 + rng.bounded(90))
            p.drawLine(QPointF(x, y), QPointF(x + 40 + rng.bounded(50), y + 6));
    save(img, QStringLiteral("fundo.png"));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: draw_assets <pasta assets>\n");
        return 2;
    }
    g_assets = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    const std::function<QImage()> frames[] = {
        frameDoubleRule, frameBeads, frameSawtooth, frameDiamonds, frameChecker, frameWaves,
        frameStars,      frameRope,  frameRays,     frameFlowers,  frameWoodcut,
    };
    int n = 1;
    for (const auto& draw : frames)
        save(draw(), QStringLiteral("frames/borda_cordel_%1.png").arg(n++));

    drawLogos(loadFamily(QStringLiteral("Trovaleza-Regular.ttf")));
    drawButtons(loadFamily(QStringLiteral("Bungee/Bungee-Regular.ttf")));
    drawBackground();
    return 0;
}
