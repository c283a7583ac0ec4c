#include "host/linux/host_window.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Blocks of 512 KiB and more (page pictures of the preview, decoded pictures) are mapped on
    // their own and go back to the system as soon as they are freed. glibc otherwise raises this
    // threshold after the first such block is freed and keeps later ones in the heap of the
    // thread that made them, where a picture given back leaves a hole the process keeps: the
    // preview's pictures, drawn on worker threads, then cost far more than their budget.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    // Each thread that allocates gets a heap of its own, up to eight per core, and memory freed
    // in one is kept there: with a handful of workers drawing pages and encoding pictures, a few
    // heaps shared among them keep far less idle memory and barely wait for each other.
    mallopt(M_ARENA_MAX, 4);
#endif
    return trovaleza::host::runHost(argc, argv);
}
