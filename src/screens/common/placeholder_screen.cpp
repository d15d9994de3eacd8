/*
 * Shows a section's localized title and subtitle at the top of an otherwise empty page.
 */
#include "screens/common/placeholder_screen.h"

#include "state/app_state.h"
#include "core/registry/app_module_registry.h"
#include "widgets/text.h"
#include "widgets/theme_apply.h"

#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(AppState &state, int page, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_page(page)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    // A page number the registry does not know may give null here; the two text functions below
    // check for it and then show empty texts.
    const AppModuleDefinition *module = AppModuleRegistry::byId(page);
    // The text is given as a function, so it reads the language from the state each time it is
    // called rather than once here.
    auto *title = new Text(std::function<QString()>([this, module] {
                               return module ? module->localizedTitle(m_state.appLanguage) : QString();
                           }),
                           this);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    setTitleRole(title);
    QFont f = title->font();
    // Scales the font the label already has: 10 points become 16.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    title->setFont(f);
    auto *subtitle = new Text(std::function<QString()>([this, module] {
                                  return module ? module->localizedSubtitle(m_state.appLanguage) : QString();
                              }),
                              this);
    subtitle->setProperty("role", QStringLiteral("muted"));
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addStretch(1);
}
