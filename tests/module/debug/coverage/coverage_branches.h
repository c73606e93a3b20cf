#ifndef COVERAGE_BRANCHES_H
#define COVERAGE_BRANCHES_H

int classify(int value);
int sumTo(int n);
int collatzSteps(int n);
const char *kindName(int kind);
int larger(int a, int b);
int neverCalled(int x);
/* A sum of what the functions return over `rounds` inputs. */
int coverageRun(int rounds);

#endif
