#include "layout.h"

namespace art::layout
{

int handleCentreY(int value)
{
    // QStyle::sliderPositionFromValue for a span not larger than the range: whole steps plus a rounded
    // share of the remainder, counted from the top because the maximum is at the top.
    const int span = kSliderHeight - kHandleHeight;
    const int p = kMaxValue - value;
    const int div = span / kMaxValue;
    const int mod = span % kMaxValue;
    const int pos = p * div + (2 * p * mod + kMaxValue) / (2 * kMaxValue);
    return kSliderTop + pos + kHandleHeight / 2;
}

} // namespace art::layout
