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

// A PIN check made ahead of the write it guards: the lock is read and the PIN hashed now, beside
// the window, and `ready` gets on the interface thread (unless `context` is gone by then) the
// approval that writes the outcome when it runs, exactly as AppState::verifySecurityPin would: the
// failure counted or the lock set, the counter cleared and the hash upgraded; a lock set after
// the hashing holds. Nothing is written by an approval that never runs. An error of the read or
// the hashing is raised by the approval. A locked check has its approval before the call returns.
using Approval = std::function<bool()>;
using Prepared = std::function<void(Approval approval)>;
void prepareSecurityPin(AppState &state, const QString &pin, bool manager, QObject *context, Prepared ready);

// The first-run registration with its hashes made on a worker thread: the batch of
// AppState::businessSetupSettings is written and the state reloaded on the interface thread,
// then `done` runs there with the error of any step (none written when the form or the hashing
// fails), unless `context` is gone by then; the registration is stored all the same.
using Finished = std::function<void(std::exception_ptr error)>;
void completeBusinessSetup(AppState &state, const AppState::BusinessRegistration &registration, QObject *context,
                           Finished done);

// How many checks and registrations are still hashing.
int running();

// Runs on the worker thread before each hashing of the checks and the registration; tests watch
// or hold the hashing with it. None when empty.
void setBeforeHashing(std::function<void()> hook);

} // namespace credential_checks
