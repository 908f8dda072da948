// Where the main window's widgets stand, so that the background lines up with them.
#pragma once

#include <QRect>
#include <array>

namespace art::layout
{

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;
// The background picture starts inside the window's 2 px border.
inline constexpr int kBackgroundOffset = 2;

// Sliders: 40 x 304, range 0..24, a 20 px tall handle, a 14 px wide level bar centred in the widget.
inline constexpr int kSliderTop = 154;
inline constexpr int kSliderWidth = 40;
inline constexpr int kSliderHeight = 304;
inline constexpr int kHandleHeight = 20;
inline constexpr int kMaxValue = 24;
inline constexpr int kLevelBarWidth = 14;
inline constexpr int kGainLeft = 54;
inline constexpr std::array<int, 10> kBandLeft{195, 253, 311, 369, 427, 485, 543, 601, 659, 717};

// Window y of the handle's centre for a slider value, exactly as QStyle::sliderPositionFromValue places
// the handle of a vertical slider with its maximum at the top.
int handleCentreY(int value);

// Horizontal centre of a slider whose left edge is at x.
inline constexpr qreal centreX(int left)
{
    return left + kSliderWidth / 2;
}

inline constexpr QRect kTitle{9, 2, 721, 40};
inline constexpr QRect kMin{730, 10, 30, 30};
inline constexpr QRect kClose{760, 10, 30, 30};
inline constexpr QRect kSelector{30, 70, 440, 40};
inline constexpr QRect kReset{480, 70, 100, 40};
inline constexpr QRect kImport{580, 70, 100, 40};
inline constexpr QRect kExport{680, 70, 100, 40};
inline constexpr QRect kSettings{160, 530, 110, 40};
inline constexpr QRect kSwitch{594, 540, 190, 24};
inline constexpr QRect kInfo{10, 550, 121, 31};
inline constexpr QRect kScaleTop{120, 138, 50, 30};
inline constexpr QRect kScaleMiddle{120, 292, 50, 30};
inline constexpr QRect kScaleBottom{120, 442, 50, 30};
inline constexpr QRect kGainCaption{40, 460, 70, 30};
inline constexpr std::array<int, 10> kBandCaptionLeft{190, 247, 306, 364, 422, 480, 538, 596, 655, 712};

} // namespace art::layout
