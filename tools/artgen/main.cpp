// artgen: draws the program's pictures into a folder.
//   artgen <folder> [--ico <file>] [--preview <file>]
#include "artwork.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTextStream>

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

QImage render(const Picture& picture)
{
    const bool opaque = picture.name == QLatin1String("bg.png");
    QImage image(picture.size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    picture.draw(p);
    p.end();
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
    parser.addPositionalArgument("folder", "Folder to write the PNG pictures into.");
    const QCommandLineOption ico("ico", "Also write the Windows application icon to <file>.", "file");
    const QCommandLineOption preview("preview", "Also write a preview of the main window to <file>.", "file");
    parser.addOption(ico);
    parser.addOption(preview);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    const QDir folder(parser.positionalArguments().constFirst());
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "artgen: cannot create " << folder.path() << "\n";
        return 1;
    }
    bool ok = true;
    for (const art::Picture& pic : art::pictures())
        ok = save(art::render(pic), folder.filePath(pic.name), "png", err) && ok;

    if (parser.isSet(ico)) {
        if (QImageWriter::supportedImageFormats().contains("ico"))
            ok = save(art::render(*art::findPicture("logo.png")), parser.value(ico), "ico", err) && ok;
        else
            err << "artgen: this Qt has no ICO writer; " << parser.value(ico) << " not written\n";
    }
    if (parser.isSet(preview))
        ok = save(art::renderPreview(), parser.value(preview), "png", err) && ok;
    return ok ? 0 : 1;
}
