// The compiled-in pictures: each is there, at the size the style sheets and forms are laid out for and
// as <name>@2x.png at twice that size (for screens at display scales above 100 %), with a transparent
// background except for the window background itself.
#include <QImage>
#include <QtTest>

// Each row added in picture_data becomes one run of picture, so every picture and its @2x twin is
// checked on its own and reported under its own name.
class TestArtwork : public QObject
{
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
};

void TestArtwork::picture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("transparent");

    auto add = [](const char* name, int width, int height, bool transparent = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << width << height << transparent;
        const QString twice =
            QString::fromLatin1(name).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
        QTest::newRow(qPrintable(twice)) << twice << 2 * width << 2 * height << transparent;
    };
    // The window background is the one picture that passes false, so it must have no fully
    // transparent pixel at all.
    add("bg.png", 800, 600, false);
    add("min.png", 30, 26);
    add("close.png", 26, 25);
    add("reset.png", 36, 36);
    add("imp.png", 19, 19);
    add("exp.png", 19, 19);
    add("settings.png", 48, 48);
    add("slider.png", 60, 40);
    add("slider_dis.png", 60, 40);
    add("shtrih.png", 14, 360);
    add("shtrih_dis.png", 14, 360);
    add("eq_on.png", 72, 36);
    add("eq_off.png", 72, 36);
    add("comboind.png", 18, 11);
    add("comboind_dis.png", 18, 12);
    add("add.png", 36, 36);
    add("moddel.png", 72, 36);
    add("close_w.png", 24, 24);
    add("logo.png", 64, 64);
}

static bool hasTransparentPixel(const QImage& image)
{
    // Converting to ARGB32 lets qAlpha read every source format the same way. A format without
    // alpha converts to alpha 255 everywhere, so it reports false.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                return true;
        }
    }
    return false;
}

void TestArtwork::picture()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, transparent);

    // The name is looked up among the compiled-in resources. A missing entry or one that does not
    // decode gives a null image.
    const QImage image(QStringLiteral(":/bg/img/") + name);
    QVERIFY2(!image.isNull(), qPrintable(name + " is missing or unreadable"));
    QCOMPARE(image.size(), QSize(width, height));
    QCOMPARE(hasTransparentPixel(image), transparent);
}

QTEST_GUILESS_MAIN(TestArtwork)
#include "test_artwork.moc"
