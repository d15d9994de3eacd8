#pragma once

#include "core/i18n/zelto_catalogs.h"

#include <thread>

// Work of the program's start done on two threads of its own, beside the toolkit's set-up and the
// file's open: on one, the phrase catalogue is read and the compiled Turkish pack made from it; on
// the other, the maps from every language's texts back to their keys (the first window's texts ask
// for them), then the language packs' canonical keys (from the catalogue). The first reload asks
// for the pack and the keys. Made first in main, before anything asks Qt for its thread data; the
// destructor waits for the threads.
class StartAhead
{
public:
    StartAhead();
    ~StartAhead();
    StartAhead(const StartAhead &) = delete;
    StartAhead &operator=(const StartAhead &) = delete;

    // The same tables, one a call on the calling thread, for a thread that has nothing else to do
    // until it needs them: each is made here when its thread has not begun it yet, and waited for
    // when it has. False once every one is in.
    class OneAtATime
    {
    public:
        bool makeNext();

    private:
        int m_next = 0;
    };

private:
    ZeltoCatalogs::ReadAhead m_catalogue;
    std::thread m_lookups;
};
