#pragma once

// Connects the screens that open one another across areas (product editor from the till, the
// backup file restore of the backup centre) and names the root window the start-up opens. Called
// once at start-up.
void installScreenLinks();
