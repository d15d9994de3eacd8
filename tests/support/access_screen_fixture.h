/*
 * Builds an application state on a temporary database and drives it without a user at the screen.
 * Construction installs the secure store and the language globally and then reloads the state;
 * destruction undoes the store and sets the language again. Tests register an owner through the
 * state, then check stored settings straight from the database.
 */
#pragma once

#include "widgets/message_bar.h"

#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "platform/secure_store.h"
#include "services/database/database_service.h"
#include "support/temp_data_folder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <functional>

// A real application state over a temporary database, an in-memory secure store, and helpers
// that act on modal sheets and read the floating message bar.
class AccessScreenFixture
{
public:
    AccessScreenFixture() : state(folder.database())
    {
        SecureStore::setInstance(&secureStore);
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
        state.reload();
    }
    ~AccessScreenFixture()
    {
        // Runs before the members are destroyed, so the global pointer never outlives secureStore.
        SecureStore::setInstance(nullptr);
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
    }

    void registerOwner(const QString &pin = QStringLiteral("2580"))
    {
        AppState::BusinessRegistration form;
        form.ownerName = QStringLiteral("Aram Ali");
        form.email = QStringLiteral("aram@example.com");
        form.password = QStringLiteral("secret-pass");
        form.pin = pin;
        form.businessName = QStringLiteral("Nova");
        form.phone = QStringLiteral("0750 000 0000");
        form.address = QStringLiteral("Erbil");
        state.completeBusinessSetup(form);
    }

    QString setting(const char *key) { return folder.database().getSetting(QString::fromLatin1(key)); }

    // Runs the action on the next modal dialog once it is open.
    static void onNextModal(const std::function<void(QDialog *)> &action, int attempts = 200)
    {
        // Call this before opening the dialog: the timer fires inside the dialog's own event loop.
        // The first look comes at once, then up to 200 more at 10 ms steps, about 2 s, after which
        // it gives up silently and the action never runs.
        QTimer::singleShot(attempts == 200 ? 0 : 10, [action, attempts] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog)
                action(dialog);
            else if (attempts > 0)
                onNextModal(action, attempts - 1);
        });
    }

    static QString messageOf(QWidget *host)
    {
        return MessageBar::lastText(host);
    }

    static void screenshot(QWidget *widget, const QString &name)
    {
        const QString dir = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Declared before state, whose constructor takes this folder's database.
    TempDataFolder folder;
    InMemorySecureStore secureStore;
    AppState state;
};
