// FFmpeg allocates a decoder's tables, hundreds of KiB for every picture,
// with malloc, which hands out blocks that large as fresh mappings: each
// costs a page fault per 4 KiB touched, and a fault is dear (in a virtual
// machine dearer than filling the page). Served from one heap that is kept
// once grown and backed by huge pages, they cost a fault per 2 MiB at most.
#pragma once

namespace framepick {

// Makes malloc serve blocks below 32 MiB from the one heap of the main
// arena, never giving its memory back, and reserves a part of that heap
// backed by huge pages where the kernel gives them. It changes how the
// whole process allocates: for a program's start, before any thread runs.
// Does nothing where the heap cannot grow (an allocator of a sanitizer).
void ServeAllocationsFromHugePages();

}  // namespace framepick
