#pragma once

#include "state/app_state.h"

#include <QString>

#include <exception>
#include <functional>

class QObject;

// The owner's PIN and password checks of AppState::verifySecurityPin and verifyAccountPassword,
// with the hashing on a worker thread so that the window keeps running. The lock is read before
// and the outcome (failure count, lock, cleared counter, upgraded hash) written after the hashing,
// both on the interface thread, where `done` runs too, unless `context` is gone by then: the
// outcome is written all the same. A locked check, and one whose first read fails, answers before
// the call returns. An error of the check (a settings read or write, a stored PIN of a wrong form)
// arrives as `error`, with `accepted` false.
namespace credential_checks {

using Done = std::function<void(bool accepted, std::exception_ptr error)>;

void checkSecurityPin(AppState &state, const QString &pin, bool manager, QObject *context, Done done);
void checkAccountPassword(AppState &state, const QString &email, const QString &password, QObject *context,
                          Done done);

// The first-run registration with its hashes made on a worker thread: the batch of
// AppState::businessSetupSettings is written and the state reloaded on the interface thread,
// then `done` runs there with the error of any step (none written when the form or the hashing
// fails), unless `context` is gone by then; the registration is stored all the same.
using Finished = std::function<void(std::exception_ptr error)>;
void completeBusinessSetup(AppState &state, const AppState::BusinessRegistration &registration, QObject *context,
                           Finished done);

// How many checks and registrations are still hashing.
int running();

} // namespace credential_checks
