/* The same main on the console and on the host: the result is the check
   sum's low bits, so that both runs can be seen to compute the same. */
#include "coverage_branches.h"

int main(void)
{
    return coverageRun(6) & 0x7f;
}
