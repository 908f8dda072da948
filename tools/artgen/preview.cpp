// A picture of the main window put together from the artwork, placed and scaled the way the widgets and
// their style sheets show it, with a sheet of all pictures underneath. For checking the artwork by eye.
#include "artwork.h"
#include "layout.h"
#include "palette.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace art
{

namespace
{

// Unknown names give a null QImage.
QImage picture(const QString& name)
{
    const Picture* pic = findPicture(name);
    return pic ? render(*pic) : QImage();
}

// As QIcon shows a picture: scaled down (never up) to fit, keeping its aspect ratio, and centred.
void drawIcon(QPainter& p, const QString& name, const QRectF& box)
{
    const QImage img = picture(name);
    QSize size = img.size();
    // Only shrinks: settings.png at 48 x 48 goes into a 16 x 16 box, while min.png at 30 x 26
    // already fits its 16 x 16 box after the 7 px insets and stays at its own size.
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size().toSize(), Qt::KeepAspectRatio);
    // The aspect ratio is already in `size`, so the scale is applied as given.
    const QImage shown = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Halves are taken in floating point, so an odd difference between box and picture puts the
    // picture on a half pixel.
    p.drawImage(QPointF(box.center().x() - size.width() / 2.0, box.center().y() - size.height() / 2.0),
                shown);
}

QFont uiFont(int pixels)
{
    QFont f("Noto Sans");
    f.setPixelSize(pixels);
    return f;
}

// A text button with its icon to the right of the text, the pair centred.
void drawTextButton(QPainter& p, const QRect& r, const QString& text, const QString& icon, int iconSize,
                    bool enabled = true)
{
    p.setFont(uiFont(14));
    const int textWidth = p.fontMetrics().horizontalAdvance(text);
    // Text, a 4 px gap and the icon are measured together so the pair is centred on the button.
    const int total = textWidth + 4 + iconSize;
    const int x = r.center().x() - total / 2;
    p.setPen(enabled ? Qt::black : Qt::gray);
    p.drawText(QRect(x, r.top(), textWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    drawIcon(p, icon, QRectF(x + textWidth + 4, r.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize));
}

void drawSlider(QPainter& p, int left, int value, bool gain, bool enabled)
{
    // Example: value 15 gives span 284, 9 steps from the top, 9 * 11 + (360 + 24) / 48 = 107, so
    // the centre is 154 + 107 + 10 = 271.
    const int centre = layout::handleCentreY(value);
    // The bar is centred in the 40 px widget ((40 - 14) / 2 = 13) and runs from one pixel below
    // the handle centre to the slider's last row; for value 15 that is y 272 with height 186.
    const QRect bar(left + 13, centre + 1, layout::kLevelBarWidth,
                    layout::kSliderTop + layout::kSliderHeight - 1 - centre);
    if (gain) {
        p.save();
        p.setClipRect(bar);
        // The stripe picture is placed with its top at the bar's top and the clip cuts it to the
        // bar's length, so its fixed gradient starts at the handle.
        p.drawImage(bar.topLeft(), picture(enabled ? "shtrih.png" : "shtrih_dis.png"));
        p.restore();
    } else {
        // Band bars get a gradient over their own length, so its full range shows whatever the
        // value.
        QLinearGradient g(0, bar.top(), 0, bar.bottom());
        g.setColorAt(0, enabled ? palette::kLevelTop : palette::kGreyTop);
        g.setColorAt(1, enabled ? palette::kLevelBottom : palette::kGreyBottom);
        p.fillRect(bar, g);
    }
    // The 60 x 40 handle picture is halved into a 32 x 20 box, 4 px in from the slider's left
    // edge.
    drawIcon(p, enabled ? "slider.png" : "slider_dis.png",
             QRectF(left + 4, centre - layout::kHandleHeight / 2, 32, layout::kHandleHeight));
}

void drawWindow(QPainter& p, bool enabled)
{
    const QImage bg = picture("bg.png");
    p.drawImage(0, 0, bg); // what the border's rounded corners leave visible
    p.save();
    p.setClipRect(QRect(layout::kBackgroundOffset, layout::kBackgroundOffset,
                        layout::kWidth - 2 * layout::kBackgroundOffset,
                        layout::kHeight - 2 * layout::kBackgroundOffset));
    // The second copy, shifted inside the border and clipped to it, is what the window's inner
    // area shows.
    p.drawImage(layout::kBackgroundOffset, layout::kBackgroundOffset, bg);
    p.restore();

    p.setFont(uiFont(19));
    p.setPen(Qt::black);
    p.drawText(layout::kTitle, Qt::AlignVCenter | Qt::AlignLeft, "   KVOR Sound");
    drawIcon(p, "min.png", QRectF(layout::kMin).adjusted(7, 7, -7, -7));
    drawIcon(p, "close.png", QRectF(layout::kClose).adjusted(7, 7, -7, -7));

    p.setPen(Qt::NoPen);
    p.setBrush(palette::kSelector);
    p.drawRoundedRect(layout::kSelector, 5, 5);
    p.setFont(uiFont(14));
    p.setPen(Qt::black);
    p.drawText(layout::kSelector.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, "Rock");
    drawIcon(p, "comboind.png", QRectF(layout::kSelector.right() - 20, layout::kSelector.top() + 14, 12, 12));

    drawTextButton(p, layout::kReset, "Reset ", "reset.png", 22, enabled);
    drawTextButton(p, layout::kImport, "Import", "imp.png", 22);
    drawTextButton(p, layout::kExport, "Export", "exp.png", 22, enabled);
    drawTextButton(p, layout::kSettings, "Settings ", "settings.png", 16);

    // Sample values only; 12 is the centre of the 0..24 range.
    const int bands[] = {17, 19, 16, 13, 11, 10, 12, 14, 17, 20};
    drawSlider(p, layout::kGainLeft, 15, true, enabled);
    for (int i = 0; i < 10; ++i)
        drawSlider(p, layout::kBandLeft[i], bands[i], false, enabled);

    p.setFont(uiFont(12));
    p.setPen(Qt::gray);
    p.drawText(layout::kScaleTop, Qt::AlignVCenter | Qt::AlignLeft, "+ 12 db");
    p.drawText(layout::kScaleMiddle, Qt::AlignVCenter | Qt::AlignLeft, "+ 0 db");
    p.drawText(layout::kScaleBottom, Qt::AlignVCenter | Qt::AlignLeft, "- 12 db");
    p.setPen(Qt::black);
    p.drawText(layout::kGainCaption, Qt::AlignCenter, "Amplify");
    const char* captions[] = {"70", "180", "320", "600", "1K", "3K", "6K", "12K", "14K", "16K"};
    for (int i = 0; i < 10; ++i)
        p.drawText(QRect(layout::kBandCaptionLeft[i], 460, 50, 30), Qt::AlignCenter, captions[i]);

    // The 72 x 36 switch picture is shrunk into a 32 x 16 box centred on the switch row.
    drawIcon(p, enabled ? "eq_on.png" : "eq_off.png",
             QRectF(layout::kSwitch.left(), layout::kSwitch.center().y() - 7.5, 32, 16));
    p.setFont(uiFont(14));
    p.setPen(enabled ? Qt::black : Qt::gray);
    p.drawText(layout::kSwitch.adjusted(36, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               enabled ? "Equalizer enabled" : "Equalizer disabled");

    p.setPen(QPen(palette::kBorder, 2));
    p.setBrush(Qt::NoBrush);
    // A 2 px pen centred on the 1 px inset line covers exactly the outermost two pixels.
    p.drawRoundedRect(QRectF(1, 1, layout::kWidth - 2, layout::kHeight - 2), 10, 10);
}

// Every picture at its own size, and the list pictures the way a profile row shows them.
void drawSheet(QPainter& p, int top)
{
    // A light strip for most pictures and a dark 70 px strip below it for those shown on dark
    // panels.
    p.fillRect(QRect(0, top, layout::kWidth, 150), QColor(0xFA, 0xFA, 0xFA));
    p.fillRect(QRect(0, top + 150, layout::kWidth, 70), QColor(0x0E, 0x5E, 0x5C));
    int x = 10;
    for (const Picture& pic : pictures()) {
        if (pic.name == "bg.png")
            continue;
        const QImage img = render(pic);
        // Only the stripe pictures, 360 px tall, are taller than 100 px; they are cut to their top
        // 100 px.
        const bool tall = img.height() > 100;
        const QImage shown = tall ? img.copy(0, 0, img.width(), 100) : img;
        // These two go on the dark strip at fixed places and do not move the running x.
        if (pic.name == "close_w.png" || pic.name == "logo.png") {
            // Shown on the dark panels of the dialogs and in the tray.
            p.drawImage(pic.name == "logo.png" ? 60 : 10, top + 153, shown);
            continue;
        }
        p.drawImage(x, top + 10, shown);
        x += shown.width() + 10;
    }
    // A profile row and the "Add profile" row of the open list.
    p.fillRect(QRect(10, top + 115, 300, 30), QColor(0xE7, 0xE0, 0xE1));
    p.setFont(uiFont(13));
    p.setPen(Qt::black);
    p.drawText(QRect(18, top + 115, 200, 30), Qt::AlignVCenter | Qt::AlignLeft, "Rock");
    // The 44 x 22 icon sits 8 px inside the right end of the 300 px row.
    drawIcon(p, "moddel.png", QRectF(310 - 8 - 44, top + 119, 44, 22));
    p.fillRect(QRect(330, top + 115, 300, 30), QColor(0xE7, 0xE0, 0xE1));
    p.drawText(QRect(338, top + 115, 200, 30), Qt::AlignVCenter | Qt::AlignLeft, "Add profile");
    drawIcon(p, "add.png", QRectF(630 - 8 - 44, top + 119, 44, 22));
    // The logo at three small sizes next to each other, to check how it shrinks.
    drawIcon(p, "logo.png", QRectF(660, top + 112, 16, 16));
    drawIcon(p, "logo.png", QRectF(680, top + 108, 24, 24));
    drawIcon(p, "logo.png", QRectF(710, top + 104, 32, 32));
}

} // namespace

QImage renderPreview()
{
    // Enabled window at 0..600, disabled window from 605, sheet at 1210, 220 px tall, giving a
    // 1430 px image.
    const int sheetTop = 2 * layout::kHeight + 10;
    QImage image(layout::kWidth, sheetTop + 220, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x60, 0x60, 0x60));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawWindow(p, true);
    p.translate(0, layout::kHeight + 5);
    drawWindow(p, false);
    // drawSheet takes absolute coordinates, so the shift for the second window has to be removed
    // first.
    p.resetTransform();
    drawSheet(p, sheetTop);
    return image;
}

} // namespace art
