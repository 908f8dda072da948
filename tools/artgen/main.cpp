// artgen: draws the program's pictures into a folder, each at 1x and, for screens with more pixels
// than the program's logical ones (display scales above 100 %), at 2x as <name>@2x.png.
//   artgen <folder> [--ico <file>] [--preview <file>] [--icons <folder> [--icon-name <name>]]
//          [--setup-picture <file>]
#include "artwork.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <QTextStream>
#include <QtEndian>

#include <png.h>

#include <cstdio>
#include <memory>
#include <zlib.h>

namespace art
{

const QVector<Picture>& pictures()
{
    static const QVector<Picture> all{
        {"bg.png", {800, 600}, drawBackground},
        {"min.png", {30, 26}, drawMin},
        {"close.png", {26, 25}, drawClose},
        {"reset.png", {36, 36}, drawReset},
        {"imp.png", {19, 19}, drawImport},
        {"exp.png", {19, 19}, drawExport},
        {"settings.png", {48, 48}, drawSettings},
        {"slider.png", {60, 40}, drawKnob},
        {"slider_dis.png", {60, 40}, drawKnobDisabled},
        {"shtrih.png", {14, 360}, drawStripes},
        {"shtrih_dis.png", {14, 360}, drawStripesDisabled},
        {"eq_on.png", {72, 36}, drawSwitchOn},
        {"eq_off.png", {72, 36}, drawSwitchOff},
        {"comboind.png", {18, 11}, drawComboArrow},
        {"comboind_dis.png", {18, 12}, drawComboArrowDisabled},
        {"add.png", {36, 36}, drawAdd},
        {"moddel.png", {72, 36}, drawEditDelete},
        {"close_w.png", {24, 24}, drawCloseWhite},
        {"logo.png", {64, 64}, drawLogo},
    };
    return all;
}

const Picture* findPicture(const QString& name)
{
    for (const Picture& pic : pictures()) {
        if (pic.name == name)
            return &pic;
    }
    return nullptr;
}

QString fileName(const Picture& picture, int scale)
{
    if (scale == 1)
        return picture.name;
    QString name = picture.name;
    return name.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(scale));
}

QImage render(const Picture& picture, int scale)
{
    const bool opaque = picture.name == QLatin1String("bg.png");
    QImage image(picture.size * scale, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale); // the painter draws in the picture's own units
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    picture.draw(p);
    p.end();
    image.setDevicePixelRatio(1);
    return opaque ? image : image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace art

static bool save(const QImage& image, const QString& path, const char* format, QTextStream& err)
{
    QImageWriter writer(path, format);
    if (writer.write(image))
        return true;
    err << "artgen: cannot write " << path << ": " << writer.errorString() << "\n";
    return false;
}

// The program paints the background from its raw pixels (below) and decodes this PNG only where those
// cannot be used in place; then it should decode fast. Qt's PNG writer leaves the row filters
// to libpng's adaptive choice (for this picture two thirds "up", a quarter "Paeth"); the same pixels
// unfiltered at zlib's best compression make a file of the same size that decodes about 2.5 times
// as fast ("up" on every row gains only a fifth). Qt cannot choose the filters, so write it with
// libpng directly: 8-bit RGB, no alpha, no row filter.
static bool saveOpaquePng(const QImage& image, const QString& path, QTextStream& err)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(QFile::encodeName(path).constData(), "wb"),
                                                     std::fclose);
    if (!file) {
        err << "artgen: cannot write " << path << "\n";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        err << "artgen: out of memory writing " << path << "\n";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        err << "artgen: cannot write " << path << "\n";
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_COMPRESSION);
    png_write_info(png, info);
    for (int y = 0; y < rgb.height(); ++y)
        png_write_row(png, rgb.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The background once more, as the pixels the program paints from without decoding (read in place by
// mainwindow/rawpicture.cpp): width and height as little-endian 32-bit numbers, then the rows of
// QImage::Format_RGB32 pixels in little-endian byte order.
static bool saveRawPixels(const QImage& image, const QString& path, QTextStream& err)
{
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    uchar header[8];
    qToLittleEndian<quint32>(quint32(rgb32.width()), header);
    qToLittleEndian<quint32>(quint32(rgb32.height()), header + 4);
    ok = ok && file.write(reinterpret_cast<const char*>(header), sizeof header) == sizeof header;
    QVector<quint32> row(rgb32.width());
    for (int y = 0; ok && y < rgb32.height(); ++y) {
        const auto* pixels = reinterpret_cast<const quint32*>(rgb32.constScanLine(y));
        qToLittleEndian<quint32>(pixels, row.size(), row.data());
        const qint64 bytes = qint64(row.size()) * 4;
        ok = file.write(reinterpret_cast<const char*>(row.constData()), bytes) == bytes;
    }
    ok = ok && file.flush();
    if (!ok)
        err << "artgen: cannot write " << path << "\n";
    return ok;
}

// The logo as an icon theme has it: PNGs of the theme's usual sizes and a scalable SVG, all drawn by
// the same code as logo.png.
static bool saveThemeIcons(const QDir& theme, const QString& name, QTextStream& err)
{
    const art::Picture& logo = *art::findPicture("logo.png");
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(qreal(size) / logo.size.width(), qreal(size) / logo.size.height());
        logo.draw(p);
        p.end();
        ok = theme.mkpath(folder) && save(image, theme.filePath(folder + '/' + name + ".png"), "png", err) &&
             ok;
    }
    const QString folder = QStringLiteral("hicolor/scalable/apps");
    QSvgGenerator svg;
    svg.setFileName(theme.filePath(folder + '/' + name + ".svg"));
    svg.setSize(logo.size);
    svg.setViewBox(QRect(QPoint(0, 0), logo.size));
    svg.setTitle(QStringLiteral("KVOR Sound"));
    if (!theme.mkpath(folder)) {
        err << "artgen: cannot create " << theme.filePath(folder) << "\n";
        return false;
    }
    QPainter p(&svg);
    p.setRenderHint(QPainter::Antialiasing);
    logo.draw(p);
    return ok;
}

int main(int argc, char** argv)
{
    // No window is ever shown; do not depend on a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription("Draws the pictures of KVOR Sound.");
    parser.addHelpOption();
    parser.addPositionalArgument("folder", "Folder to write the pictures into.");
    const QCommandLineOption ico("ico", "Also write the Windows application icon to <file>.", "file");
    const QCommandLineOption preview("preview", "Also write a preview of the main window to <file>.", "file");
    const QCommandLineOption icons(
        "icons",
        "Also write the application icon as an icon theme's files (hicolor/<size>/apps/"
        "<name>.png and hicolor/scalable/apps/<name>.svg) into <folder>.",
        "folder");
    const QCommandLineOption iconName("icon-name", "The file name of the theme's icons.", "name",
                                      "sound.kvor.KvorSound");
    const QCommandLineOption setup("setup-picture",
                                   "Also write the Windows setup program's picture (BMP) to <file>.", "file");
    parser.addOption(ico);
    parser.addOption(preview);
    parser.addOption(icons);
    parser.addOption(iconName);
    parser.addOption(setup);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    const QDir folder(parser.positionalArguments().constFirst());
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "artgen: cannot create " << folder.path() << "\n";
        return 1;
    }
    bool ok = true;
    for (const art::Picture& pic : art::pictures()) {
        for (const int scale : art::kScales) {
            const QImage image = art::render(pic, scale);
            const QString path = folder.filePath(art::fileName(pic, scale));
            ok =
                (image.hasAlphaChannel() ? save(image, path, "png", err) : saveOpaquePng(image, path, err)) &&
                ok;
            if (pic.name == QLatin1String("bg.png") && scale == 1)
                ok = saveRawPixels(image, folder.filePath(QStringLiteral("bg.rgb32")), err) && ok;
        }
    }

    if (parser.isSet(ico)) {
        if (QImageWriter::supportedImageFormats().contains("ico"))
            ok = save(art::render(*art::findPicture("logo.png")), parser.value(ico), "ico", err) && ok;
        else
            err << "artgen: this Qt has no ICO writer; " << parser.value(ico) << " not written\n";
    }
    if (parser.isSet(setup)) {
        const art::Picture side{QStringLiteral("setup.bmp"), art::kSetupSide, art::drawSetupSide};
        // 24-bit, as the setup program reads it.
        const QImage image = art::render(side, 2).convertToFormat(QImage::Format_RGB888);
        ok = save(image, parser.value(setup), "bmp", err) && ok;
    }
    if (parser.isSet(preview))
        ok = save(art::renderPreview(), parser.value(preview), "png", err) && ok;
    if (parser.isSet(icons))
        ok = saveThemeIcons(QDir(parser.value(icons)), parser.value(iconName), err) && ok;
    return ok ? 0 : 1;
}
