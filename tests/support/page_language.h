#pragma once

#include "support/screen_checks.h"

#include <QApplication>

// The language, theme and direction a test reads a page in. A test that chose any has Kurdish, the
// light theme and left to right back when it ends, as the next test expects; one that chose none
// leaves the application as it found it.
class PageLanguage
{
public:
    explicit PageLanguage(AppState &state) : m_state(state) {}
    PageLanguage(const PageLanguage &) = delete;
    PageLanguage &operator=(const PageLanguage &) = delete;
    ~PageLanguage()
    {
        if (!m_chosen)
            return;
        QApplication::setLayoutDirection(Qt::LeftToRight);
        screenChecks::useLanguageAndTheme(m_state, QStringLiteral("ku"), QStringLiteral("light"));
    }

    void use(const QString &language, const QString &theme = QStringLiteral("light"))
    {
        m_chosen = true;
        screenChecks::useLanguageAndTheme(m_state, language, theme);
    }
    // The language in the light theme, laid out from the right or from the left.
    void useLaidOut(const QString &language, bool fromRight)
    {
        use(language);
        QApplication::setLayoutDirection(fromRight ? Qt::RightToLeft : Qt::LeftToRight);
    }

private:
    AppState &m_state;
    bool m_chosen = false;
};
