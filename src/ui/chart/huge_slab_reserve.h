#pragma once

#include <cstddef>

#include "ui/chart/huge_slab.h"

// Slabs whose pages the kernel has already cleared, made ready by a thread that has time to spare
// for the thread that fills the chart's lines. A replay fills hundreds of megabytes at once, and
// having the kernel clear fresh pages is a good part of its time; the file's reader thread waits
// for the chart now and then and can do that meanwhile. All three may be called on any thread.

// Adds one ready slab when fewer than `most` are waiting. False when there are enough already or
// no memory could be had: nothing more to do for now.
bool PrepareHugeSlab(std::size_t most);

// A ready slab when there is one, else a new one (Data() null when mapping failed).
THugeSlab TakeHugeSlab();

// Frees the ready slabs that nothing took; returns how many there were.
std::size_t ReleaseReadyHugeSlabs();
