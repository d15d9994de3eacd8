#pragma once

#include <atomic>

class DatabaseService;

// A flag that stops a service's reading: once it is set, a statement running on the service's
// connection, or on a reader opened from the service after the flag was given, ends with an
// interrupt (a transaction it ran in rolls back). The flag must outlive the service and its readers.
namespace stop_flag {

// Gives the service its flag (null takes it away).
void set(DatabaseService &service, const std::atomic<bool> *flag);

} // namespace stop_flag
