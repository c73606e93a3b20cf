/* The same as <fcntl.h>: the runtime's descriptors and their flags. */
#include <fcntl.h>
