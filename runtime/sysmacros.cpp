// A device number's parts, as glibc packs them into 64 bits: the major
// number's low 12 bits at 8, its high bits at 32; the minor's low 8 bits at
// 0, its high bits at 12.
#include <sys/sysmacros.h>

extern "C" {

unsigned int gnu_dev_major(unsigned long long device) {
    return static_cast<unsigned int>(((device >> 8) & 0xfff) | ((device >> 32) & ~0xfffULL));
}

unsigned int gnu_dev_minor(unsigned long long device) {
    return static_cast<unsigned int>((device & 0xff) | ((device >> 12) & ~0xffULL));
}

unsigned long long gnu_dev_makedev(unsigned int major, unsigned int minor) {
    const unsigned long long big = major, small = minor;
    return ((big & 0xfff) << 8) | ((big & ~0xfffULL) << 32) | (small & 0xff) |
           ((small & ~0xffULL) << 12);
}

} // extern "C"
