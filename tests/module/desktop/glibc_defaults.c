/* What glibc's headers give a program that asks for nothing: the System V
   type names through <stdlib.h> alone, the byte-order names of <endian.h>
   and <byteswap.h>, and the declaration helpers of <sys/cdefs.h> and
   <features.h>. Compiled with the compiler's default dialect and no feature
   macro; that it compiles is half the check. */
#include <stdlib.h>

#include "desktop_check.h"

int glibcTypesFromStdlib(void) {
    uint large = 4000000000u;
    ushort small = 65535;
    ulong wide = 1;
    u_int alsoUnsigned = 7;
    return large / 2 == 2000000000u && small == 65535 && wide == 1 &&
           sizeof(wide) == sizeof(long) && alsoUnsigned == 7;
}

#include <byteswap.h>
#include <endian.h>
#include <stdint.h>

int glibcByteOrder(void) {
#if !defined(__BYTE_ORDER) || __BYTE_ORDER != __LITTLE_ENDIAN || BYTE_ORDER != LITTLE_ENDIAN ||    \
    __FLOAT_WORD_ORDER != __LITTLE_ENDIAN || __BIG_ENDIAN != 4321
    return 0;
#else
    volatile uint32_t value = 0x11223344;
    volatile uint64_t one = 1;
    return htobe32(value) == 0x44332211 && be32toh(htobe32(value)) == value &&
           htole32(value) == value && htobe16(0x1234) == 0x3412 && le16toh(0x1234) == 0x1234 &&
           htobe64(one) == 0x0100000000000000ull && be64toh(htobe64(one)) == 1 &&
           bswap_16(0x1234) == 0x3412 && bswap_32(value) == 0x44332211 &&
           bswap_64(one) == 0x0100000000000000ull;
#endif
}

#include <features.h>
#include <sys/cdefs.h>

__BEGIN_DECLS
extern int cdefsDeclared(const char* text) __THROW __nonnull((1)) __wur __attribute_pure__;
extern int cdefsConst(int x) __attribute_const__ __THROWNL;
__END_DECLS

int cdefsDeclared(const char* text) {
    return text[0];
}

int cdefsConst(int x) {
    return x * 2;
}

int glibcCdefs(void) {
#if !__GNUC_PREREQ(4, 0) || !defined(__USE_MISC) || !defined(__USE_POSIX) || defined(__USE_GNU) || \
    defined(__GLIBC__)
    return 0;
#else
    return __glibc_likely(cdefsDeclared("a") == 'a') && !__glibc_unlikely(cdefsConst(2) != 4);
#endif
}
