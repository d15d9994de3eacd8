/*
 * Builds the style rule for disabled buttons from the theme's current grey and registers its
 * renewal with the button's live parts.
 */
#include "screens/common/disabled_look.h"

#include "core/theme/contrast.h"
#include "screens/common/live_part.h"

#include <QPushButton>

namespace disabled_look {

QString outlineRule(const QString &selector)
{
    // A comma list in `selector` would get ":disabled" on its last entry only.
    const QString grey = ZeltoContrast::disabledText().name();
    return QStringLiteral("%1:disabled { color: %2; border-color: %2; }").arg(selector, grey);
}

void fadeWhenDisabled(QPushButton *button)
{
    // The rule is built inside the callback, so each showing reads the grey afresh; a string made
    // outside would keep the old theme's.
    live_part::add(button, [button] { live_part::setSheet(button, outlineRule()); });
}

} // namespace disabled_look
