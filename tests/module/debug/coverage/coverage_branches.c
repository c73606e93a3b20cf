/* Code with branches taken and not taken, a loop, a switch and a function
   nothing calls: coverage_test.cpp runs it in vandro-sim with --coverage and
   built for the host with gcc's own --coverage, and compares the counts line
   by line. */
#include "coverage_branches.h"

int classify(int value)
{
    if (value < 0)
        return -1;
    else if (value == 0)
        return 0;
    if (value > 1000) {
        value = 1000; /* never: no input is that large */
    }
    return 1;
}

int sumTo(int n)
{
    int total = 0;
    for (int i = 1; i <= n; i++)
        total += i;
    return total;
}

int collatzSteps(int n)
{
    int steps = 0;
    while (n != 1) {
        if (n % 2 == 0)
            n = n / 2;
        else
            n = 3 * n + 1;
        steps++;
    }
    return steps;
}

const char *kindName(int kind)
{
    switch (kind) {
    case 0:
        return "zero";
    case 1:
        return "one";
    case 2:
        return "two";
    default:
        return "many";
    }
}

int larger(int a, int b)
{
    if (a > 0 && b > 0)
        return a + b;
    return a > b ? a : b;
}

int neverCalled(int x)
{
    int y = x * 2;
    if (y > 10)
        y -= 10;
    return y;
}

int coverageRun(int rounds)
{
    int check = 0;
    for (int i = 0; i < rounds; i++) {
        check += classify(i - 2);
        check += sumTo(i);
        check += collatzSteps(i + 1);
        check += kindName(i % 2)[0];
        check += larger(i - 1, 3 - i);
    }
    if (rounds < 0)
        check += neverCalled(rounds);
    return check;
}
