// Outlined buttons of the pages that style their own: disabled, they read as unavailable in both themes.
#include "screens/invoices/invoice_ui.h"
#include "screens/manager/manager_kit.h"
#include "screens/sale/sale_ui.h"

#include "core/theme/zelto_theme.h"
#include "support/access_screen_fixture.h"
#include "support/button_looks.h"
#include "support/screen_checks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds nothing of its own; it joins the test framework to the fixture that supplies state.
class DisabledLook : public ::testing::Test, public AccessScreenFixture
{
};

struct Maker
{
    const char *page;
    // A function rather than a finished button, so each theme gets a new one, styled after the
    // switch.
    std::function<QPushButton *()> make;
};

TEST_F(DisabledLook, OutlinedButtonsReadAsDisabledInBothThemes)
{
    const QColor gold = ZeltoColors::accent;
    const QList<Maker> makers{
        {"invoices", [gold] { return invoice_ui::actionButton(QStringLiteral("PDF"), gold, false, 0, nullptr, QStringLiteral("b")); }},
        {"manager", [gold] { return manager_kit::button(QStringLiteral("PDF"), gold, false); }},
        {"manager, grey", [] { return manager_kit::button(QStringLiteral("PDF"), QColor(0x7C, 0x87, 0x99), false); }},
        {"sale", [gold] {
             auto *button = new QPushButton(QStringLiteral("PDF"));
             // The sale page offers a style sheet instead of a button maker, so it is put on a
             // plain button here.
             button->setStyleSheet(sale_ui::styledButton(gold, false));
             return button;
         }},
    };
    for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(theme.toStdString());
        // Must come before the makers run, since they may take colours from the theme in force.
        screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), theme);
        for (const Maker &maker : makers) {
            SCOPED_TRACE(maker.page);
            QWidget page;
            // An outlined button can let the page show through, so the page paints its own
            // background for the look to be judged against.
            page.setAutoFillBackground(true);
            auto *row = new QHBoxLayout(&page);
            QPushButton *button = maker.make();
            // The same text and minimum width for every maker, so the looks are compared on equal
            // terms.
            button->setText(QStringLiteral("Statement PDF"));
            button->setMinimumWidth(220);
            // The layout makes the page the button's parent, so the button is deleted along with
            // the page at the end of each round.
            row->addWidget(button);
            page.resize(320, 80);
            page.show();
            // Lets the page be laid out and shown before its look is examined.
            QApplication::processEvents();
            button_looks::expectReadsAsDisabledWhenDisabled(&page, button);
        }
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

} // namespace
