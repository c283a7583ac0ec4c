#pragma once

namespace trovaleza::memory {

// Hands the pages of freed heap memory back to the system, on a worker thread. The C library
// keeps memory given back inside its heaps for later use, and a large piece of work (a PDF made,
// a screen of pictures closed) leaves much of it behind.
void giveBackFreedMemory();

} // namespace trovaleza::memory
