/*
 * Builds the theme and bar style for the screens from one theme and one text scale. The label is
 * capped only on a copy of the theme, and dark bar icons follow from a light theme.
 */
#include "widgets/CorvatSystemBars.h"

#include "widgets/CorvatTextScale.h"

double corvatMeasuredTextScale(double textScale)
{
    return CorvatTextScale::scaled(14, textScale) / 14;
}

double corvatCappedLabelSize(double size, double textScale)
{
    const double scale = corvatMeasuredTextScale(textScale);
    if (size <= 0)
        size = 14;
    // At scale 2 a 14 label becomes 9.1, which later scaling draws at 18.2.
    return scale > 1.3 ? size * 1.3 / scale : size;
}

CorvatSystemBars corvatSystemBars(const CorvatThemeData &theme, double textScale)
{
    CorvatSystemBars result{theme, {}};
    if (corvatMeasuredTextScale(textScale) > 1.3) {
        // Only the size changes; the label keeps its letter spacing.
        CorvatTextStyle &label = result.theme.textField.label;
        label.size = corvatCappedLabelSize(label.size, textScale);
    }
    const bool dark = theme.corvat.dark();
    result.bars.darkStatusIcons = !dark;
    result.bars.navigationBar = theme.corvat.neutrals().canvas;
    result.bars.darkNavigationIcons = !dark;
    return result;
}
