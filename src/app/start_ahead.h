#pragma once

#include "core/i18n/zelto_catalogs.h"

#include <thread>

// Work of the program's start done on threads of their own, beside the toolkit's set-up and the
// file's open: the phrase catalogue is read, then the compiled Turkish pack and the language packs'
// canonical keys (the first reload asks for both) are made from it; beside them, the maps from every
// language's texts back to their keys (the first window's texts ask for them). Made first in main,
// before anything asks Qt for its thread data; the destructor waits for the threads.
class StartAhead
{
public:
    StartAhead();
    ~StartAhead();
    StartAhead(const StartAhead &) = delete;
    StartAhead &operator=(const StartAhead &) = delete;

private:
    ZeltoCatalogs::ReadAhead m_catalogue;
    std::thread m_lookups;
};
