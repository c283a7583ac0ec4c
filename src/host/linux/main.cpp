#include "host/linux/host_window.h"

int main(int argc, char** argv) {
    return trovaleza::host::runHost(argc, argv);
}
