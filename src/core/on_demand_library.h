#pragma once

#include <QString>

#include <mutex>

// A shared library opened the first time one of its functions is asked for, so that the program's
// start does not load it. It stays loaded for the rest of the run. A name without a slash is
// found as the system finds libraries; besideProgram() names one that sits beside the program's
// own libraries.
class OnDemandLibrary
{
public:
    explicit OnDemandLibrary(QString name);
    OnDemandLibrary(const OnDemandLibrary &) = delete;
    OnDemandLibrary &operator=(const OnDemandLibrary &) = delete;

    // The path of a library file in the folder of the program's own libraries.
    static QString besideProgram(const QString &fileName);

    // The function of that name, of type Function (a pointer to function). Throws
    // core::StateError when the library cannot be opened or does not have it.
    template <class Function>
    Function function(const char *symbol) const
    {
        return reinterpret_cast<Function>(address(symbol));
    }

private:
    void *address(const char *symbol) const;

    QString m_name;
    mutable std::once_flag m_opened;
    mutable void *m_handle = nullptr;
    mutable QString m_error;
};

// The function `name` of an OnDemandLibrary, typed as the declaration in scope declares it: the
// declaration is only read for its type, so the library need not be linked.
#define ZELTO_ON_DEMAND_FUNCTION(library, name) ((library).function<decltype(&::name)>(#name))

// A member of a table of a library's functions, named and typed as the function it holds:
// `ZELTO_ON_DEMAND_MEMBER(library, EVP_Digest);` in a struct that holds `library` before it.
#define ZELTO_ON_DEMAND_MEMBER(library, name) decltype(&::name) name = ZELTO_ON_DEMAND_FUNCTION(library, name)
