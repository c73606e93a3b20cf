/* The same as <poll.h>, under the older name. */
#include <poll.h>
