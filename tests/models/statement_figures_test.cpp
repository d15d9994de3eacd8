/*
 * Checks the sign and size of growth percentages, above all where the earlier figure is negative
 * or nothing.
 */
#include "models/statement_figures.h"

#include <gtest/gtest.h>

TEST(StatementFigures, GrowthKeepsTheDirectionOfTheMove)
{
    // The expected growth is the move over the unsigned earlier figure: from -50 to 50 is 100 /
    // 50, so 200. From nothing it is 100, -100 or 0, by the current figure's sign.
    const struct {
        const char *name;
        double current;
        double previous;
        double growth;
    } cases[] = {
        {"a profit after a loss of the same size", 50, -50, 200},
        {"a loss after a profit of the same size", -50, 50, -200},
        {"a smaller loss", -25, -50, 50},
        {"a deeper loss", -75, -50, -50},
        {"half again", 150, 100, 50},
        {"sales after a month without", 1200000, 0, 100},
        {"a loss after a month at nothing", -502000, 0, -100},
        {"nothing after nothing", 0, 0, 0},
        {"nothing after sales", 0, 80000, -100},
        {"a move within the rounding of nothing", 0.00005, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(statement_figures::growthPercent(c.current, c.previous), c.growth);
    }
}
