#pragma once

#include <QVariant>
#include <QWidget>

// A page made once that shows a language or theme switch and a reload anew in the widgets it has
// says so here. The home shell keeps such a page while it is hidden instead of dropping it on a
// switch; the page hears of the switch when it is shown again.
namespace draws_in_place {

inline constexpr char property[] = "zeltoDrawsInPlace";

inline void mark(QWidget *page)
{
    page->setProperty(property, true);
}

inline bool marked(const QWidget *page)
{
    return page && page->property(property).toBool();
}

} // namespace draws_in_place
