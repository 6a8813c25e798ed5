// Renders the program's SVG icon to a square PNG: render-icon ICON.svg SIZE OUT.png.
// Reads only what the icon uses: a square viewBox, and rect (with rx) and path elements with a
// solid fill, the paths made of absolute M, H, V, L, Q and Z commands.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cstdio>
#include <optional>

namespace {

// Splits `d` into single letters and unsigned or minus-signed decimals, skipping commas and spaces
// because they match neither, then runs the commands in order. For example, "M1 2H5Z" gives
// moveTo(1,2), lineTo(5,2) and a closed subpath. Any other letter, a lower-case one included, or a
// missing or unreadable number returns nullopt.
std::optional<QPainterPath> ParsePath(const QString& d) {
    static const QRegularExpression token(R"([A-Za-z]|-?\d+(?:\.\d+)?)");
    QStringList tokens;
    for (auto it = token.globalMatch(d); it.hasNext();) {
        tokens << it.next().captured();
    }
    QPainterPath path;
    qsizetype i = 0;
    bool ok = true;
    auto number = [&] {
        double value = i < tokens.size() ? tokens[i].toDouble(&ok) : (ok = false, 0.0);
        ++i;
        return value;
    };
    while (ok && i < tokens.size()) {
        const QString command = tokens[i++];
        if (command == "M") {
            // x is read into a local first because C++ leaves argument evaluation order
            // unspecified, so two number() calls in one argument list could take y before x.
            const double x = number();
            path.moveTo(x, number());
        } else if (command == "L") {
            const double x = number();
            path.lineTo(x, number());
        } else if (command == "H") {
            // H and V keep the other coordinate of the current point.
            path.lineTo(number(), path.currentPosition().y());
        } else if (command == "V") {
            path.lineTo(path.currentPosition().x(), number());
        } else if (command == "Q") {
            const double cx = number();
            const double cy = number();
            const double x = number();
            path.quadTo(cx, cy, x, number());
        } else if (command == "Z") {
            path.closeSubpath();
        } else {
            ok = false;
        }
    }
    return ok ? std::optional(path) : std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render-icon ICON.svg SIZE OUT.png\n");
        return 2;
    }
    QFile svg(QString::fromLocal8Bit(argv[1]));
    // A non-numeric SIZE converts to 0 and is refused by the check below, with the same "cannot
    // read" message.
    const int size = QByteArray(argv[2]).toInt();
    if (!svg.open(QIODevice::ReadOnly) || size <= 0) {
        std::fprintf(stderr, "render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent, so whatever no shape covers stays transparent in the PNG.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no pen the shapes are only filled, so their edges are not widened by a stroke.
    painter.setPen(Qt::NoPen);

    QXmlStreamReader xml(&svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto attributes = xml.attributes();
        auto value = [&](const char* name) { return attributes.value(name).toDouble(); };
        const QString name = xml.name().toString();
        if (name == "svg") {
            // Only the third viewBox number, the width, sets the scale. For example, "0 0 64 64"
            // with SIZE 256 gives a factor of 4. The scale applies to every later drawing.
            const QStringList box = attributes.value("viewBox").toString().split(' ');
            const double side = box.size() == 4 ? box[2].toDouble() : 0;
            if (side <= 0) {
                std::fprintf(stderr, "render-icon: no square viewBox\n");
                return 1;
            }
            painter.scale(size / side, size / side);
            continue;
        }
        // The fill is parsed as a colour name or hex value and set before the shape is drawn.
        painter.setBrush(QColor(attributes.value("fill").toString()));
        if (name == "rect") {
            // rx is used for both corner radii. A missing attribute reads as 0, so a rect without
            // rx has square corners.
            painter.drawRoundedRect(QRectF(value("x"), value("y"), value("width"), value("height")),
                                    value("rx"), value("rx"));
        } else if (name == "path") {
            const auto path = ParsePath(attributes.value("d").toString());
            if (!path) {
                std::fprintf(stderr, "render-icon: unsupported path data\n");
                // One unsupported path stops the whole render, so no PNG is written.
                return 1;
            }
            painter.drawPath(*path);
        }
    }
    // The painter must end before the image is saved, so the saved image has all drawing done.
    painter.end();
    // XML errors are only checked after the loop. A malformed file may already be partly drawn,
    // but it is not saved.
    if (xml.hasError() || !image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "render-icon: cannot render %s\n", argv[1]);
        return 1;
    }
    return 0;
}
