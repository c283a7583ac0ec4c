#include "core/memory/free_memory.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace trovaleza::memory {

void giveBackFreedMemory() {
#if defined(__GLIBC__)
    // It walks every heap under its lock: a few milliseconds that the window need not wait for.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

} // namespace trovaleza::memory
