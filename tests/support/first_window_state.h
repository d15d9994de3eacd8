#pragma once

#include "core/i18n/zelto_i18n.h"
#include "services/database/database_service.h"
#include "state/app_state.h"
#include "support/temp_data_folder.h"

#include <QGuiApplication>

// A fresh data folder whose business profile and language choose the first window: the sign-in
// when the profile is complete, the setup when it is not. The language and the direction go back
// to the start's when the test ends.
class FirstWindowState
{
public:
    ~FirstWindowState()
    {
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void choose(bool setupComplete, const char *language)
    {
        folder.database().saveSetting(QStringLiteral("profile_setup_complete"),
                                      setupComplete ? QStringLiteral("1") : QStringLiteral("0"));
        folder.database().saveSetting(QStringLiteral("app_language"), QString::fromLatin1(language));
        state.reload();
    }

    TempDataFolder folder;
    AppState state{folder.database()};
};
